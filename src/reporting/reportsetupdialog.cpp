/*
 * Builds the output options window from a ReportOutput, keeps its fields editable only where the
 * chosen radio buttons call for them, checks the entries on OK and turns them back into a
 * ReportOutput. The constructor fills every control from the initial choices except the page
 * range, which always opens on every page. updateEnabled runs on each toggle, and accept refuses
 * to close until the file name, page selection and range are usable, so output can rely on them.
 */
#include "reporting/reportsetupdialog.h"

#include "common/messages.h"
#include "reporting/reportenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace { constexpr int kMaxPages = 99999; }

namespace velto {

namespace {

// Gives a newly made widget its object name and returns the same pointer, so a widget can be
// created, named and stored in one expression.
template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

ReportSetupDialog::ReportSetupDialog(const ReportOutput &initial, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fOpcoesSaida"));
    setWindowTitle(QStringLiteral("Opções de Saída"));
    // Only the system's default printer is looked at. With none, the printer destination and the
    // Configurar button are disabled and the label reads "(nenhuma)".
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    const bool hasPrinter = !printerInfo.isNull();

    auto *printerBox = new QGroupBox(QStringLiteral("Impressora Selecionada"), this);
    auto *printerLayout = new QHBoxLayout(printerBox);
    printerLayout->addWidget(named(new QLabel(hasPrinter ? printerInfo.printerName() : QStringLiteral("(nenhuma)")),
                                   "lImpressora"), 1);

    auto *optionsBox = new QGroupBox(QStringLiteral("Opções"), this);
    auto *optionsLayout = new QGridLayout(optionsBox);
    m_copies = named(new QSpinBox, "eCopias");
    m_copies->setRange(1, 999);
    // Copy counts below one, such as 0 or -3, start at 1, and the spin box's range caps values
    // above 999.
    m_copies->setValue(std::max(1, initial.copies));
    auto *copiesLabel = new QLabel(QStringLiteral("Cópia&s"));
    copiesLabel->setBuddy(m_copies);
    m_collate = named(new QCheckBox(QStringLiteral("Agr&upar")), "cbAgrupar");
    m_collate->setChecked(initial.collate);
    m_duplex = named(new QCheckBox(QStringLiteral("&Frente e Verso")), "cbFrenteVerso");
    m_duplex->setChecked(initial.duplex);
    optionsLayout->addWidget(copiesLabel, 0, 0);
    optionsLayout->addWidget(m_copies, 0, 1);
    optionsLayout->addWidget(m_collate, 1, 0, 1, 2);
    optionsLayout->addWidget(m_duplex, 2, 0, 1, 2);

    auto *destinationBox = new QGroupBox(QStringLiteral("Destino Relatório"), this);
    auto *destinationLayout = new QGridLayout(destinationBox);
    m_printer = named(new QRadioButton(QStringLiteral("&Impressora")), "rbImpressora");
    m_preview = named(new QRadioButton(QStringLiteral("&Vídeo")), "rbVideo");
    m_file = named(new QRadioButton(QStringLiteral("&Arquivo")), "rbArquivo");
    m_fileName = named(new QLineEdit(initial.fileName), "eArquivo");
    m_format = named(new QComboBox, "cbFormato");
    for (const ReportFormatInfo &f : reportFormats())
        m_format->addItem(f.displayName, int(f.format));
    // findData matches the enum value stored as item data. A format not in the list gives -1 and
    // leaves no item selected.
    m_format->setCurrentIndex(m_format->findData(int(initial.format)));
    destinationLayout->addWidget(m_printer, 0, 0);
    destinationLayout->addWidget(m_preview, 1, 0);
    destinationLayout->addWidget(m_file, 2, 0);
    destinationLayout->addWidget(m_fileName, 2, 1);
    destinationLayout->addWidget(new QLabel(QStringLiteral("Formato:")), 3, 0);
    destinationLayout->addWidget(m_format, 3, 1);
    m_printer->setEnabled(hasPrinter);
    switch (initial.destination) {
    // A printer destination with no printer installed opens on Vídeo instead, because the printer
    // button is disabled.
    case ReportOutput::Destination::Printer: (hasPrinter ? m_printer : m_preview)->setChecked(true); break;
    case ReportOutput::Destination::Preview: m_preview->setChecked(true); break;
    case ReportOutput::Destination::File: m_file->setChecked(true); break;
    }

    auto *rangeBox = new QGroupBox(QStringLiteral("Faixa Impressão"), this);
    auto *rangeLayout = new QGridLayout(rangeBox);
    m_allPages = named(new QRadioButton(QStringLiteral("Todas as Páginas")), "rbTodasPaginas");
    m_selectedPages = named(new QRadioButton(QStringLiteral("Páginas Selecionadas")), "rbPaginasSelecionadas");
    m_selection = named(new QLineEdit, "eSelecao");
    m_pageRange = named(new QRadioButton(QStringLiteral("Páginas")), "rbPaginas");
    m_from = named(new QSpinBox, "eDe");
    m_to = named(new QSpinBox, "eA");
    // Both ends allow 1 to 99999, the same ceiling kMaxPages sets for page selections.
    m_from->setRange(1, 99999);
    m_to->setRange(1, 99999);
    m_to->setValue(1);
    // The range always opens on every page, because initial.pages is not read back into these
    // controls.
    m_allPages->setChecked(true);
    rangeLayout->addWidget(m_allPages, 0, 0, 1, 4);
    rangeLayout->addWidget(m_selectedPages, 1, 0, 1, 4);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Seleção")), 2, 0);
    rangeLayout->addWidget(m_selection, 2, 1, 1, 3);
    rangeLayout->addWidget(m_pageRange, 3, 0);
    rangeLayout->addWidget(new QLabel(QStringLiteral("De")), 3, 1);
    rangeLayout->addWidget(m_from, 3, 2);
    auto *toLayout = new QHBoxLayout;
    toLayout->addWidget(new QLabel(QStringLiteral("a")));
    toLayout->addWidget(m_to);
    rangeLayout->addLayout(toLayout, 3, 3);

    // The button box is vertical and sits to the right of the groups. Configurar has the action
    // role, so it neither accepts nor rejects the window.
    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    auto *ok = named(buttons->addButton(QStringLiteral("   OK   "), QDialogButtonBox::AcceptRole), "bOK");
    ok->setDefault(true);
    named(buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole), "bCancelar");
    auto *setupButton = named(buttons->addButton(QStringLiteral("&Configurar"), QDialogButtonBox::ActionRole),
                              "bConfigurar");
    setupButton->setEnabled(hasPrinter);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(setupButton, &QPushButton::clicked, this, &ReportSetupDialog::configurePrinter);

    auto *left = new QVBoxLayout;
    left->addWidget(printerBox);
    left->addWidget(optionsBox);
    left->addWidget(destinationBox);
    left->addWidget(rangeBox);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(buttons);

    // Any toggle of a destination or range button refreshes which fields can be edited, and the
    // direct call sets that state for the initial choices.
    for (QRadioButton *r : {m_printer, m_preview, m_file, m_allPages, m_selectedPages, m_pageRange})
        connect(r, &QRadioButton::toggled, this, &ReportSetupDialog::updateEnabled);
    updateEnabled();
}

// The file name and format follow Arquivo, the selection text follows Páginas Selecionadas, and
// both page boxes follow Páginas.
void ReportSetupDialog::updateEnabled()
{
    m_fileName->setEnabled(m_file->isChecked());
    m_format->setEnabled(m_file->isChecked());
    m_selection->setEnabled(m_selectedPages->isChecked());
    m_from->setEnabled(m_pageRange->isChecked());
    m_to->setEnabled(m_pageRange->isChecked());
}

// Opens page setup on a high-resolution printer, using the environment's printer name when one is
// set and the default printer otherwise.
void ReportSetupDialog::configurePrinter()
{
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    if (!reportEnvironment().impressora.isEmpty())
        printer.setPrinterName(reportEnvironment().impressora);
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}

ReportOutput ReportSetupDialog::output() const
{
    ReportOutput out;
    // Impressora wins over Arquivo, and anything else, including no button checked, counts as
    // Vídeo.
    out.destination = m_printer->isChecked() ? ReportOutput::Destination::Printer
                      : m_file->isChecked()  ? ReportOutput::Destination::File
                                             : ReportOutput::Destination::Preview;
    // The combo box item data holds the enum as an int, set when the list was filled.
    out.format = ReportFormat(m_format->currentData().toInt());
    out.fileName = m_fileName->text().trimmed();
    out.copies = m_copies->value();
    out.collate = m_collate->isChecked();
    out.duplex = m_duplex->isChecked();
    // A selection such as "1,3-5" becomes [1, 3, 4, 5], and text that does not parse gives an
    // empty list, meaning every page. A range from 3 to 5 becomes [3, 4, 5]. With Todas as
    // Páginas, pages stays empty.
    if (m_selectedPages->isChecked())
        out.pages = parsePageSelection(m_selection->text(), kMaxPages).value_or(QList<int>{});
    else if (m_pageRange->isChecked())
        for (int p = m_from->value(); p <= m_to->value(); ++p)
            out.pages.append(p);
    return out;
}

// Checks the file name, then the page selection, then the range. The first failure shows its
// message, moves focus to that field and keeps the window open. The name is tested trimmed, so a
// name of spaces alone counts as empty.
void ReportSetupDialog::accept()
{
    if (m_file->isChecked() && m_fileName->text().trimmed().isEmpty()) {
        messages().error(windowTitle(), QStringLiteral("Informar o nome do arquivo."));
        m_fileName->setFocus();
        return;
    }
    if (m_selectedPages->isChecked() && !parsePageSelection(m_selection->text(), kMaxPages)) {
        messages().error(windowTitle(), QStringLiteral("Informar as páginas como 1,3-5."));
        m_selection->setFocus();
        return;
    }
    if (m_pageRange->isChecked() && m_from->value() > m_to->value()) {
        messages().error(windowTitle(), QStringLiteral("A página inicial deve ser menor ou igual à final."));
        m_from->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace velto
