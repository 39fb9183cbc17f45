// The preview window and the way a run reaches it: commands, search with its hit list,
// opening our files, maximised at page width, and the setup window only when asked.
#include "reporting/reportpreview.h"
#include "reporting/tdmr.h"

#include "clerk.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace velto;
using velto::test::Clerk;
using velto::test::ScriptedMessages;

namespace {

// Each page starts with "Página N". Page 1 adds "Mariana" and page 12 adds "ANA PAULA", so a
// search for "ana" matches on those two pages only and no heading matches.
std::shared_ptr<ReportDocument> pages(int count)
{
    ReportSystem run;
    run.onPrint = [count](ReportCanvas &c) {
        for (int p = 1; p <= count; ++p) {
            // newPage() comes before every page but the first, so the document has exactly `count`
            // pages.
            if (p > 1)
                c.newPage();
            c.printLeft(10, QStringLiteral("Página %1").arg(p));
            c.newLine();
            if (p == 1)
                c.printLeft(10, QStringLiteral("Mariana"));
            if (p == 12)
                c.printLeft(10, QStringLiteral("ANA PAULA"));
        }
    };
    return run.generate();
}

// Runs `check` on the first modal window that shows up, then closes it.
void whenModal(std::function<void(QWidget *)> check)
{
    // The timer lives on the heap and deletes itself once a modal window appears. Until then it
    // keeps polling every 20 ms.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // Let the window finish opening (its zoom is set once the layout is in place).
        QTimer::singleShot(100, modal, [modal, check] { check(modal); });
    });
    timer->start();
}

// Ctrl+S in the preview; in its file dialog the type picked by Down keys, `path` typed and
// Enter. A box the dialog shows of its own is recorded, refused by Esc and the dialog left
// by Esc, so a second question ends the test instead of blocking it.
struct SavedByKeys
{
    // This is set only after the name was typed and Enter pressed. It stays false when the dialog
    // lacks the type box or the wanted type.
    bool typedIn = false;
    // Holds the texts of any message boxes the file dialog raised itself, in order.
    QStringList dialogAsked;
};

SavedByKeys saveByKeys(const QString &type, const QString &path)
{
    SavedByKeys seen;
    QWidget *fileDialog = nullptr;
    // `seen`, `fileDialog` and `watch` are captured by reference, so both callbacks must have
    // finished by the time the Ctrl+S key press returns.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // A message box is recorded and dismissed with Esc, which refuses whatever it asked.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen.dialogAsked.append(box->text());
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (modal && modal == fileDialog && !seen.dialogAsked.isEmpty()) {
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    Clerk::whenModal([&](QWidget *dialog) {
        fileDialog = dialog;
        // These object names are the children of Qt's own (non-native) file dialog.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (!types || types->findText(type) < 0) {
            dialog->close();
            return;
        }
        // Tab moves focus around the dialog until it reaches the type box, giving up after 30
        // presses.
        for (int i = 0; i < 30 && Clerk::focused() != types; ++i)
            Clerk::press(Qt::Key_Tab);
        // Down is pressed once for each entry between the current type and the wanted one.
        for (int i = types->currentIndex(); i < types->findText(type); ++i)
            Clerk::press(Qt::Key_Down);
        Clerk::click(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")));
        // Watching starts before the name is typed, so a box raised by Enter is caught.
        watch.start();
        Clerk::type(path);
        Clerk::press(Qt::Key_Return);
        seen.typedIn = true;
    });
    Clerk::press(Qt::Key_S, Qt::ControlModifier);
    return seen;
}

QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    // The marker keeps a missing file from comparing equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commands_data();
    void commands();
    void menusAndToolBar();
    void searchListsHitsAndJumps();
    void searchPromptCancelledHidesTheList();
    void pageKeys();
    void openRefusesADamagedFile();
    void openAndSaveOurFile();
    void saveWritesTheChosenType_data();
    void saveWritesTheChosenType();
    void saveAsksBeforeReplacing_data();
    void saveAsksBeforeReplacing();
    void executeOpensThePreviewMaximisedAtPageWidth();
    void setupWindowOnlyWhenAsked();
};

void TestReportPreview::initTestCase()
{
    // Test mode points QStandardPaths at test locations, keeping the test out of the user's real
    // settings.
    QStandardPaths::setTestModeEnabled(true);
    setDotMatrixPrinter(false);
}

void TestReportPreview::commands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QKeySequence>("shortcut");
    // The columns are the action's object name, its caption with the & mnemonic, its tooltip and
    // its shortcut. An empty QKeySequence means the command has no shortcut.
    QTest::newRow("open") << "aAbrir" << "&Abrir..." << "Abrir outro relatório" << QKeySequence(QStringLiteral("Ctrl+O"));
    QTest::newRow("save") << "aSalvar" << "&Salvar..." << "Salvar relatório" << QKeySequence(QStringLiteral("Ctrl+S"));
    QTest::newRow("print") << "aImprimir" << "&Imprimir..." << "Imprimir relatório" << QKeySequence(QStringLiteral("Ctrl+P"));
    QTest::newRow("exit") << "aSair" << "Sai&r" << "Sair da visualização" << QKeySequence();
    QTest::newRow("first") << "aPrimeira" << "&Primeira" << "Ir para a primeira página" << QKeySequence(QStringLiteral("Ctrl+Home"));
    QTest::newRow("previous") << "aAnterior" << "&Anterior" << "Ir para a página anterior" << QKeySequence(QStringLiteral("Ctrl+PgUp"));
    QTest::newRow("next") << "aProxima" << "Pró&xima" << "Ir para a próxima página" << QKeySequence(QStringLiteral("Ctrl+PgDown"));
    QTest::newRow("last") << "aUltima" << "Ú&ltima" << "Ir para a última página" << QKeySequence(QStringLiteral("Ctrl+End"));
    QTest::newRow("go to") << "aIrParaPagina" << "&Ir para Página..." << "Vai para uma página especificada" << QKeySequence(QStringLiteral("Ctrl+G"));
    QTest::newRow("zoom in") << "aAumentarZoom" << "&Aumentar Zoom" << "Aumentar Zoom (+)" << QKeySequence();
    QTest::newRow("zoom out") << "aDiminuirZoom" << "&Diminuir Zoom" << "Diminuir Zoom (-)" << QKeySequence();
    QTest::newRow("page width") << "aLarguraPagina" << "&Largura da Página" << "Largura da página" << QKeySequence(QStringLiteral("Ctrl+W"));
    QTest::newRow("whole page") << "aPaginaInteira" << "&Página Inteira" << "Página inteira" << QKeySequence(QStringLiteral("Ctrl+F"));
    QTest::newRow("find") << "aLocalizar" << "Localizar..." << "Localizar texto" << QKeySequence(QStringLiteral("F3"));
}

void TestReportPreview::commands()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QKeySequence, shortcut);
    ReportPreview preview(pages(2));
    auto *action = preview.findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->toolTip(), hint);
    QCOMPARE(action->shortcut(), shortcut);
}

void TestReportPreview::menusAndToolBar()
{
    ReportPreview preview(pages(2));
    QCOMPARE(preview.windowTitle(), QStringLiteral("Visualização"));
    QStringList menus;
    // These are the top-level menu titles, in menu bar order.
    for (QAction *a : preview.findChild<QMenuBar *>()->actions())
        menus.append(a->text());
    QCOMPARE(menus, QStringList({QStringLiteral("&Arquivo"), QStringLiteral("&Página"), QStringLiteral("&Visualizar")}));

    // Tool bar: "Página" before the page box, "Zoom" before the zoom box and "%" after it,
    // then "Localizar..." and the exit button.
    QStringList order;
    // Labels give their trimmed text. Widgets whose action name does not start with 'a' give the
    // widget's object name. Other named actions give the action's name.
    for (QAction *a : preview.findChild<QToolBar *>()->actions()) {
        QWidget *w = preview.findChild<QToolBar *>()->widgetForAction(a);
        if (auto *label = qobject_cast<QLabel *>(w))
            order.append(label->text().trimmed());
        else if (w && !w->objectName().isEmpty() && !a->objectName().startsWith(QLatin1Char('a')))
            order.append(w->objectName());
        else if (!a->objectName().isEmpty())
            order.append(a->objectName());
    }
    // indexOf() returns -1 for a missing entry, so each +1 comparison fails unless both entries
    // are present and adjacent.
    const auto at = [&](const QString &s) { return order.indexOf(s); };
    QVERIFY2(at(QStringLiteral("Página")) + 1 == at(QStringLiteral("ePagina")), qPrintable(order.join(',')));
    QVERIFY(at(QStringLiteral("Zoom")) + 1 == at(QStringLiteral("eZoom")));
    QVERIFY(at(QStringLiteral("eZoom")) + 1 == at(QStringLiteral("%")));
    QVERIFY(at(QStringLiteral("%")) < at(QStringLiteral("aLocalizar")));
    QCOMPARE(at(QStringLiteral("aLocalizar")) + 1, at(QStringLiteral("aSair")));
    auto *button = preview.findChild<QToolButton *>(QStringLiteral("tbLocalizar"));
    QVERIFY(button);
    QCOMPARE(button->defaultAction(), preview.findChild<QAction *>(QStringLiteral("aLocalizar")));
}

void TestReportPreview::searchListsHitsAndJumps()
{
    ScriptedMessages box;
    ReportPreview preview(pages(14));
    auto *list = preview.findChild<QListWidget *>(QStringLiteral("lbLocalizar"));
    // The hit list exists from the start but stays hidden until a search runs.
    QVERIFY(list && !list->isVisibleTo(&preview));

    // ScriptedMessages answers the next input prompt with this text instead of showing a dialog.
    box.inputs = {QStringLiteral("ana")};
    preview.findChild<QAction *>(QStringLiteral("aLocalizar"))->trigger();
    // A prompt is recorded as caption|label.
    QCOMPARE(box.prompts, QStringList({QStringLiteral("Localizar|Texto")}));
    QVERIFY(list->isVisibleTo(&preview));
    QCOMPARE(list->count(), 2);
    // Each hit reads "text, page", in page order. The match ignores case, since "ana" finds "ANA
    // PAULA".
    QCOMPARE(list->item(0)->text(), QStringLiteral("Mariana, 1"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("ANA PAULA, 12"));

    // Emitting itemClicked directly is enough to jump to the page of that hit.
    emit list->itemClicked(list->item(1));
    QCOMPARE(preview.currentPage(), 12);
    emit list->itemClicked(list->item(0));
    QCOMPARE(preview.currentPage(), 1);

    // A search with no hits leaves the list visible but empty, which is unlike an empty or
    // cancelled prompt.
    box.inputs = {QStringLiteral("ninguém")};
    preview.findChild<QAction *>(QStringLiteral("aLocalizar"))->trigger();
    QVERIFY(list->isVisibleTo(&preview));
    QCOMPARE(list->count(), 0);
}

void TestReportPreview::searchPromptCancelledHidesTheList()
{
    ScriptedMessages box;
    ReportPreview preview(pages(3));
    auto *list = preview.findChild<QListWidget *>(QStringLiteral("lbLocalizar"));
    // There are three answers in turn: "página" matches each page's heading, an empty string, and
    // std::nullopt, which stands for a cancelled prompt.
    box.inputs = {QStringLiteral("página"), QString(), std::nullopt};
    QAction *find = preview.findChild<QAction *>(QStringLiteral("aLocalizar"));
    find->trigger();
    QCOMPARE(list->count(), 3);
    find->trigger();   // empty text
    QVERIFY(!list->isVisibleTo(&preview));
    QCOMPARE(list->count(), 3);   // the earlier hits stay in the hidden list
    // The list is shown again so the cancel case can be seen hiding it.
    list->show();
    find->trigger();   // cancelled
    QVERIFY(!list->isVisibleTo(&preview));
}

void TestReportPreview::pageKeys()
{
    ScriptedMessages box;
    ReportPreview preview(pages(5));
    // The window must be shown and active for the key shortcuts to reach its actions.
    preview.show();
    QApplication::setActiveWindow(&preview);
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTest::keyClick(&preview, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(preview.currentPage(), 5);
    // Ctrl+PgDown on the last page stays there and does not wrap around.
    QTest::keyClick(&preview, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(preview.currentPage(), 5);
    QTest::keyClick(&preview, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(preview.currentPage(), 4);
    // This is the answer the Ctrl+G prompt will receive.
    box.inputs = {QStringLiteral("2")};
    QTest::keyClick(&preview, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(preview.currentPage(), 1);
    preview.setZoom(100);
    preview.findChild<QAction *>(QStringLiteral("aAumentarZoom"))->trigger();
    // From 100, zooming in steps to 110.
    QCOMPARE(preview.zoom(), 110);
}

void TestReportPreview::openRefusesADamagedFile()
{
    ScriptedMessages box;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("danificado.vrd"));
    pages(3)->save(name);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Dropping the last 10 bytes cuts into the final page block.
    file.resize(file.size() - 10);
    file.close();

    ReportPreview preview(pages(2));
    QVERIFY(!preview.openFile(name));
    // Exactly one error box is shown, captioned with the preview's title.
    QCOMPARE(box.shown.size(), 1);
    QCOMPARE(box.shown[0].icon, Messages::Icon::Error);
    QCOMPARE(box.shown[0].caption, QStringLiteral("Visualização"));
    QVERIFY(box.shown[0].text.endsWith(QStringLiteral("não é um relatório válido ou está danificado.")));
    // A failed open leaves the document already on show untouched.
    QCOMPARE(preview.document().pageCount(), 2);   // the report shown stays
}

void TestReportPreview::openAndSaveOurFile()
{
    QTemporaryDir dir;
    ReportPreview first(pages(14));
    // The same preview writes both the native file and a CSV of the same report.
    first.saveFile(dir.filePath(QStringLiteral("salvo.vrd")), ReportFormat::Native);
    first.saveFile(dir.filePath(QStringLiteral("salvo.csv")), ReportFormat::Csv);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("salvo.csv"))).size() > 0);

    ReportPreview second(pages(1));
    QVERIFY(second.openFile(dir.filePath(QStringLiteral("salvo.vrd"))));
    QCOMPARE(second.document().pageCount(), 14);
    // Calling search() directly runs without a prompt and fills the same hit list.
    second.search(QStringLiteral("paula"));
    QCOMPARE(second.findChild<QListWidget *>(QStringLiteral("lbLocalizar"))->item(0)->text(),
             QStringLiteral("ANA PAULA, 12"));
}

// Ctrl+S, a type picked in the dialog's list by the arrow keys, a name typed and Enter: the
// file is written in the type picked, under the name with its extension; a name that brings
// the extension of one of the types is written in that type.
void TestReportPreview::saveWritesTheChosenType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("begins");
    // The last column is the leading bytes each type must produce. An empty value accepts any
    // content.
    QTest::newRow("ours") << "Formato Velto (*.vrd)" << "relatorio" << "relatorio.vrd" << QByteArray("VELTOREL");
    QTest::newRow("pdf") << "Adobe Acrobat (*.pdf)" << "relatorio" << "relatorio.pdf" << QByteArray("%PDF");
    QTest::newRow("html") << "Página Web (*.html; *.htm)" << "relatorio" << "relatorio.html" << QByteArray("<");
    QTest::newRow("rtf") << "Rich Text Format (*.rtf)" << "relatorio" << "relatorio.rtf" << QByteArray("{\\rtf");
    QTest::newRow("text") << "Texto (*.txt)" << "relatorio" << "relatorio.txt" << QByteArray();
    // The á here is a single byte, so the CSV is not written as UTF-8. Cells end with a semicolon.
    QTest::newRow("csv") << "Texto (*.csv)" << "relatorio" << "relatorio.csv" << QByteArray("P\xE1gina 1;");
    // an extension that is not one of the types: the type decides and the name stays
    QTest::newRow("pdf named .dat") << "Adobe Acrobat (*.pdf)" << "relatorio.dat" << "relatorio.dat" << QByteArray("%PDF");
    // The dot in the folder name is not taken as an extension, so .pdf is still added to the file
    // name.
    QTest::newRow("pdf, folder with a point") << "Adobe Acrobat (*.pdf)" << "pasta.x/relatorio" << "pasta.x/relatorio.pdf"
                                              << QByteArray("%PDF");
    // the extension of one of the types decides, in any case
    QTest::newRow("ours named .pdf") << "Formato Velto (*.vrd)" << "relatorio.pdf" << "relatorio.pdf" << QByteArray("%PDF");
    QTest::newRow("ours named .PDF") << "Formato Velto (*.vrd)" << "relatorio.PDF" << "relatorio.PDF" << QByteArray("%PDF");
    QTest::newRow("pdf named .htm") << "Adobe Acrobat (*.pdf)" << "relatorio.htm" << "relatorio.htm" << QByteArray("<");
    QTest::newRow("pdf named .vrd") << "Adobe Acrobat (*.pdf)" << "relatorio.vrd" << "relatorio.vrd" << QByteArray("VELTOREL");
    QTest::newRow("ours named .csv") << "Formato Velto (*.vrd)" << "relatorio.csv" << "relatorio.csv"
                                     << QByteArray("P\xE1gina 1;");
}

void TestReportPreview::saveWritesTheChosenType()
{
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, begins);
    ScriptedMessages box;
    QTemporaryDir dir;
    // The folder must exist beforehand for the "pasta.x" rows.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pasta.x")));
    ReportPreview preview(pages(3));
    // The preview must be up and focused for Ctrl+S to reach it.
    QVERIFY(Clerk::bringUp(&preview));

    const SavedByKeys seen = saveByKeys(type, dir.filePath(typed));
    QVERIFY(seen.typedIn);
    QVERIFY2(seen.dialogAsked.isEmpty(), qPrintable(seen.dialogAsked.join(u'|')));
    QVERIFY2(box.shown.isEmpty(), qPrintable(box.shown.value(0).text));

    QFile file(dir.filePath(written));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written + QStringLiteral(" not written")));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(begins), bytes.left(16).constData());
    // QDir::Files counts files only, so a file written inside pasta.x leaves the top level with
    // none, and the folder itself does not count.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written.contains(u'/') ? 0 : 1);
    const QString extension = QFileInfo(written).suffix().toLower();
    // A native file must open again with its three pages.
    if (extension == QLatin1String("vrd")) {
        ReportPreview reread(pages(1));
        QVERIFY(reread.openFile(file.fileName()));
        QCOMPARE(reread.document().pageCount(), 3);
    } else if (extension == QLatin1String("txt") || extension == QLatin1String("csv")) {
        // our own format is binary; the text types hold the report's words as written
        QVERIFY(bytes.contains("gina 3"));
    }
}

// A file already under the name to be written: asked once, in the file dialog's words, about
// the name with the extension added; "Não" leaves the file as it was, "Sim" replaces it. A
// name that exists only without the extension is not asked about.
void TestReportPreview::saveAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("answer");   // Messages::NoButton: no question expected
    const QString pdf = QStringLiteral("Adobe Acrobat (*.pdf)");
    const QString ours = QStringLiteral("Formato Velto (*.vrd)");
    QTest::newRow("extension added, Não") << pdf << "relatorio.pdf" << "relatorio" << "relatorio.pdf" << int(Messages::No);
    QTest::newRow("extension added, Sim") << pdf << "relatorio.pdf" << "relatorio" << "relatorio.pdf" << int(Messages::Yes);
    QTest::newRow("ours added, Não") << ours << "relatorio.vrd" << "relatorio" << "relatorio.vrd" << int(Messages::No);
    QTest::newRow("extension typed, Não") << pdf << "relatorio.pdf" << "relatorio.pdf" << "relatorio.pdf" << int(Messages::No);
    QTest::newRow("extension typed, Sim") << pdf << "relatorio.pdf" << "relatorio.pdf" << "relatorio.pdf" << int(Messages::Yes);
    QTest::newRow("other type's extension, Sim") << ours << "relatorio.pdf" << "relatorio.pdf" << "relatorio.pdf"
                                                 << int(Messages::Yes);
    QTest::newRow("only the name typed exists") << pdf << "relatorio" << "relatorio" << "relatorio.pdf"
                                                << int(Messages::NoButton);
}

void TestReportPreview::saveAsksBeforeReplacing()
{
    QFETCH(QString, type);
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(int, answer);
    QTemporaryDir dir;
    const QByteArray old("conteúdo anterior\n");
    {
        QFile file(dir.filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    ScriptedMessages box;
    // An answer is scripted only when a question is expected. A question that was not scripted
    // shows up in box.shown and fails the check below.
    if (answer != Messages::NoButton)
        box.answers = {Messages::Button(answer)};
    ReportPreview preview(pages(3));
    QVERIFY(Clerk::bringUp(&preview));

    const SavedByKeys seen = saveByKeys(type, dir.filePath(typed));
    QVERIFY(seen.typedIn);
    QVERIFY2(seen.dialogAsked.isEmpty(), qPrintable(seen.dialogAsked.join(u'|')));

    if (answer == Messages::NoButton) {
        QVERIFY2(box.shown.isEmpty(), qPrintable(box.shown.value(0).text));
    } else {
        QCOMPARE(box.shown.size(), 1);
        QCOMPARE(box.shown[0].icon, Messages::Icon::Warning);
        QCOMPARE(box.shown[0].caption, QStringLiteral("Salvar"));
        // The question names the file without its folder, although the full path was typed.
        QCOMPARE(box.shown[0].text, written + QStringLiteral(" já existe.\nDeseja substituí-la?"));
        QCOMPARE(box.shown[0].buttons, Messages::Yes | Messages::No);
        QCOMPARE(box.shown[0].defaultButton, Messages::No);   // Enter keeps the file
    }
    const QByteArray now = bytesOf(dir.filePath(written));
    // "Não" leaves the earlier content byte for byte. "Sim" replaces it with a PDF.
    if (answer == Messages::No)
        QCOMPARE(now, old);
    else
        QVERIFY2(now.startsWith("%PDF"), now.left(16).constData());
    // When the extension was added, the file under the bare typed name is never touched.
    if (existing != written)
        QCOMPARE(bytesOf(dir.filePath(existing)), old);
    // There is one file when the written name is the existing one, and two otherwise.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written == existing ? 1 : 2);
}

void TestReportPreview::executeOpensThePreviewMaximisedAtPageWidth()
{
    // The report environment is reset so no setting from an earlier test makes the setup window
    // appear.
    reportEnvironment() = ReportEnvironment{};
    TdmRScope run;
    // With a default environment the setup window is not allowed, so execute() goes straight to
    // the preview.
    QVERIFY(!run->rvsRelatorio.allowSetup);
    run->rvsRelatorio.onPrint = [](ReportCanvas &c) { c.printLeft(10, QStringLiteral("oi")); };
    QString seen;
    bool maximised = false;
    int zoom = 0, sheet = 0, room = 0;
    whenModal([&](QWidget *w) {
        seen = w->objectName();
        maximised = w->isMaximized();
        if (auto *preview = qobject_cast<ReportPreview *>(w)) {
            zoom = preview->zoom();
            // "pPagina" is the sheet widget. Its width is compared with the width of the scroll
            // area's viewport.
            sheet = w->findChild<QWidget *>(QStringLiteral("pPagina"))->width();
            room = w->findChild<QScrollArea *>()->viewport()->width();
        }
        w->close();
    });
    // execute() returns true once the preview window has been closed.
    QVERIFY(run->rvsRelatorio.execute());
    QCOMPARE(seen, QStringLiteral("TRavePreviewForm"));
    QVERIFY(maximised);
    // Fitting to page width moves the zoom away from 100.
    QVERIFY(zoom != 100);
    // The sheet fills the width: no more than the viewport and no less than nine tenths.
    QVERIFY2(sheet <= room && sheet >= room * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(sheet).arg(room)));
}

void TestReportPreview::setupWindowOnlyWhenAsked()
{
    reportEnvironment() = ReportEnvironment{};
    // With this flag set, the run allows the setup window, as the next check confirms.
    reportEnvironment().configurarImpressao = true;
    QTemporaryDir dir;
    TdmRScope run;
    QVERIFY(run->rvsRelatorio.allowSetup);
    run->rvsRelatorio.onPrint = [](ReportCanvas &c) { c.printLeft(10, QStringLiteral("conteúdo")); };
    QString title, printer;
    // In the setup window, output goes to a file named "saida" with no extension, CSV is chosen as
    // the format, and OK is pressed.
    whenModal([&](QWidget *w) {
        title = w->windowTitle();
        printer = w->findChild<QLabel *>(QStringLiteral("lImpressora"))->text();
        w->findChild<QRadioButton *>(QStringLiteral("rbArquivo"))->setChecked(true);
        w->findChild<QLineEdit *>(QStringLiteral("eArquivo"))->setText(dir.filePath(QStringLiteral("saida")));
        auto *format = w->findChild<QComboBox *>(QStringLiteral("cbFormato"));
        format->setCurrentIndex(format->findText(QStringLiteral("Texto (*.csv)")));
        w->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
    });
    QVERIFY(run->rvsRelatorio.execute());
    QCOMPARE(title, QStringLiteral("Opções de Saída"));
    // The printer label is only pinned down on machines with no printer installed.
    if (QPrinterInfo::availablePrinters().isEmpty())
        QCOMPARE(printer, QStringLiteral("(nenhuma)"));
    // The CSV extension is added to the name typed in the setup window.
    QFile out(dir.filePath(QStringLiteral("saida.csv")));
    QVERIFY(out.open(QIODevice::ReadOnly));
    // The literal is split after \xFA so the following 'd' is not read as part of the hex escape.
    // The file holds the cell, a semicolon, CRLF line ends and a trailing empty line.
    QCOMPARE(out.readAll(), QByteArray("conte\xFA" "do;\r\n\r\n"));
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
