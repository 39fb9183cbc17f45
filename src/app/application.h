#pragma once

class QApplication;
class QCoreApplication;

namespace velto {

// What main sets on the application before the first window: its names, Qt's own texts
// (file dialogs, the edits' menu, standard buttons) in Brazilian Portuguese, and the labels'
// font, which paints a label's text no wider than the label measures it.
void prepareApplication(QApplication &app);

// Installs Qt's Brazilian Portuguese translation into `app`; false, with a warning in the
// log, when the translation is not installed (Qt's texts then stay in English).
bool installQtTranslation(QCoreApplication &app);

} // namespace velto
