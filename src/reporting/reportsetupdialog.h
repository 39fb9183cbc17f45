#pragma once

#include "reporting/reportsystem.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace velto {

// "Opções de Saída": printer, copies, destination (printer, screen or a file in one of the
// formats) and the pages to print. Shown before a run only when the report option asks.
class ReportSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportSetupDialog(const ReportOutput &initial, QWidget *parent = nullptr);

    ReportOutput output() const;

    void accept() override;

private:
    void configurePrinter();
    void updateEnabled();

    QRadioButton *m_printer;
    QRadioButton *m_preview;
    QRadioButton *m_file;
    QLineEdit *m_fileName;
    QComboBox *m_format;
    QSpinBox *m_copies;
    QCheckBox *m_collate;
    QCheckBox *m_duplex;
    QRadioButton *m_allPages;
    QRadioButton *m_selectedPages;
    QLineEdit *m_selection;
    QRadioButton *m_pageRange;
    QSpinBox *m_from;
    QSpinBox *m_to;
};

} // namespace velto
