/*
 * Runs the report preview dialog, where menus, a toolbar and window shortcuts drive page
 * navigation, zoom, search, opening, saving and printing of a shared ReportDocument.
 * ReportPageView draws the current page at the current zoom inside a scroll area. ReportPreview
 * keeps the current page number and the zoom spin box as the state every command goes through,
 * with showPage and setZoom clamping to valid ranges. Fit-to-width stays in force across viewport
 * resizes until some other zoom is chosen. Opening, saving and printing catch Error and show its
 * message in a message box.
 */
#include "reporting/reportpreview.h"

#include "reporting/reportrenderers.h"

#include "common/messages.h"
#include "common/error.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace velto {

// The current page drawn at the zoom, on a grey desk.
class ReportPageView : public QWidget
{
public:
    // A dark-grey filled background is the desk around the sheet.
    explicit ReportPageView(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pPagina"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::darkGray);
        setPalette(p);
    }

    // The page is stored in m_page so paints need not fetch it; a null document or an out-of-range
    // index leaves the view blank.
    void setPage(const ReportDocument *document, int index)
    {
        m_document = document;
        m_hasPage = document && index >= 0 && index < document->pageCount();
        if (m_hasPage)
            m_page = document->page(index);
        relayout();
    }
    void setZoom(int percent) { m_zoom = percent; relayout(); }
    // The A4 defaults of 210 by 297 mm give the view a size while there is no page.
    double pageWidthMm() const { return m_hasPage ? m_page.width : 210; }
    double pageHeightMm() const { return m_hasPage ? m_page.height : 297; }
    // Pixels per millimetre for a zoom percent from the logical DPI: at 100% and 96 dpi, about
    // 3.78.
    double pxPerMm(int zoom) const { return zoom / 100.0 * logicalDpiX() / 25.4; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_hasPage)
            return;
        const double k = pxPerMm(m_zoom);
        // The sheet sits one desk margin in, and its shadow is painted first, offset 3 px, so only
        // the bottom and right edges show.
        const QRectF sheet(kDesk, kDesk, m_page.width * k, m_page.height * k);
        painter.fillRect(sheet.translated(3, 3), Qt::black);
        painter.fillRect(sheet, Qt::white);
        // Translating to the sheet corner puts page millimetre (0,0) there; paintPage then draws
        // at page coordinates times k.
        painter.translate(sheet.topLeft());
        painter.setRenderHint(QPainter::Antialiasing);
        paintPage(painter, *m_document, m_page, k);
    }

private:
    void relayout()
    {
        const double k = pxPerMm(m_zoom);
        // A fixed size makes the scroll area show scroll bars once the sheet outgrows the
        // viewport; A4 at 100% and 96 dpi gives 817 by 1146 px.
        setFixedSize(int(pageWidthMm() * k) + 2 * kDesk, int(pageHeightMm() * k) + 2 * kDesk);
        update();
    }

    static constexpr int kDesk = 12;
    const ReportDocument *m_document = nullptr;
    ReportPage m_page;
    bool m_hasPage = false;
    int m_zoom = 100;
};

namespace {
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 800;
constexpr int kZoomStep = 10;
// The 12 repeats ReportPageView's kDesk, so changing one means changing the other.
constexpr int kDeskMargin = 2 * 12 + 4;   // desk around the sheet, with the shadow
} // namespace

ReportPreview::ReportPreview(std::shared_ptr<ReportDocument> document, QWidget *parent)
    : QDialog(parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("TRavePreviewForm"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(640, 480);

    QAction *aAbrir = addCommand("aAbrir", QStringLiteral("&Abrir..."), QStringLiteral("Abrir outro relatório"),
                                 QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction *aSalvar = addCommand("aSalvar", QStringLiteral("&Salvar..."), QStringLiteral("Salvar relatório"),
                                  QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *aImprimir = addCommand("aImprimir", QStringLiteral("&Imprimir..."), QStringLiteral("Imprimir relatório"),
                                    QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction *aSair = addCommand("aSair", QStringLiteral("Sai&r"), QStringLiteral("Sair da visualização"));
    QAction *aPrimeira = addCommand("aPrimeira", QStringLiteral("&Primeira"), QStringLiteral("Ir para a primeira página"),
                                    QKeySequence(Qt::CTRL | Qt::Key_Home));
    QAction *aAnterior = addCommand("aAnterior", QStringLiteral("&Anterior"), QStringLiteral("Ir para a página anterior"),
                                    QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    QAction *aProxima = addCommand("aProxima", QStringLiteral("Pró&xima"), QStringLiteral("Ir para a próxima página"),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    QAction *aUltima = addCommand("aUltima", QStringLiteral("Ú&ltima"), QStringLiteral("Ir para a última página"),
                                  QKeySequence(Qt::CTRL | Qt::Key_End));
    QAction *aIrParaPagina = addCommand("aIrParaPagina", QStringLiteral("&Ir para Página..."),
                                        QStringLiteral("Vai para uma página especificada"), QKeySequence(Qt::CTRL | Qt::Key_G));
    QAction *aAumentarZoom = addCommand("aAumentarZoom", QStringLiteral("&Aumentar Zoom"), QStringLiteral("Aumentar Zoom (+)"));
    QAction *aDiminuirZoom = addCommand("aDiminuirZoom", QStringLiteral("&Diminuir Zoom"), QStringLiteral("Diminuir Zoom (-)"));
    QAction *aLarguraPagina = addCommand("aLarguraPagina", QStringLiteral("&Largura da Página"),
                                         QStringLiteral("Largura da página"), QKeySequence(Qt::CTRL | Qt::Key_W));
    QAction *aPaginaInteira = addCommand("aPaginaInteira", QStringLiteral("&Página Inteira"), QStringLiteral("Página inteira"),
                                         QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction *aLocalizar = addCommand("aLocalizar", QStringLiteral("Localizar..."), QStringLiteral("Localizar texto"),
                                     QKeySequence(Qt::Key_F3));

    connect(aAbrir, &QAction::triggered, this, &ReportPreview::aAbrirExecute);
    connect(aSalvar, &QAction::triggered, this, &ReportPreview::aSalvarExecute);
    connect(aImprimir, &QAction::triggered, this, &ReportPreview::aImprimirExecute);
    connect(aSair, &QAction::triggered, this, &QDialog::accept);
    // Navigation passes unclamped numbers and showPage clamps them, so Anterior on page 1 stays on
    // page 1.
    connect(aPrimeira, &QAction::triggered, this, [this] { showPage(1); });
    connect(aAnterior, &QAction::triggered, this, [this] { showPage(m_page - 1); });
    connect(aProxima, &QAction::triggered, this, [this] { showPage(m_page + 1); });
    connect(aUltima, &QAction::triggered, this, [this] { showPage(m_document->pageCount()); });
    connect(aIrParaPagina, &QAction::triggered, this, &ReportPreview::aIrParaPaginaExecute);
    // setZoom clamps to 10..800%, so repeated steps stop at the limits.
    connect(aAumentarZoom, &QAction::triggered, this, [this] { setZoom(zoom() + kZoomStep); });
    connect(aDiminuirZoom, &QAction::triggered, this, [this] { setZoom(zoom() - kZoomStep); });
    connect(aLarguraPagina, &QAction::triggered, this, &ReportPreview::zoomToPageWidth);
    connect(aPaginaInteira, &QAction::triggered, this, &ReportPreview::zoomToWholePage);
    connect(aLocalizar, &QAction::triggered, this, &ReportPreview::aLocalizarExecute);

    auto *menuBar = new QMenuBar(this);
    QMenu *arquivo = menuBar->addMenu(QStringLiteral("&Arquivo"));
    arquivo->addActions({aAbrir, aSalvar, aImprimir});
    arquivo->addSeparator();
    arquivo->addAction(aSair);
    QMenu *pagina = menuBar->addMenu(QStringLiteral("&Página"));
    pagina->addActions({aPrimeira, aAnterior, aProxima, aUltima});
    pagina->addSeparator();
    pagina->addAction(aIrParaPagina);
    QMenu *visualizar = menuBar->addMenu(QStringLiteral("&Visualizar"));
    visualizar->addActions({aAumentarZoom, aDiminuirZoom});
    visualizar->addSeparator();
    visualizar->addActions({aLarguraPagina, aPaginaInteira});

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbVisualizar"));
    toolBar->addActions({aAbrir, aSalvar, aImprimir});
    toolBar->addSeparator();
    toolBar->addActions({aPrimeira, aAnterior});
    toolBar->addWidget(new QLabel(QStringLiteral(" Página ")));
    // Its range is set by updatePageControls on every page change.
    m_pageBox = new QSpinBox;
    m_pageBox->setObjectName(QStringLiteral("ePagina"));
    toolBar->addWidget(m_pageBox);
    m_pageCount = new QLabel;
    toolBar->addWidget(m_pageCount);
    toolBar->addActions({aProxima, aUltima});
    toolBar->addSeparator();
    toolBar->addActions({aAumentarZoom, aDiminuirZoom});
    toolBar->addWidget(new QLabel(QStringLiteral(" Zoom ")));
    m_zoomBox = new QSpinBox;
    m_zoomBox->setObjectName(QStringLiteral("eZoom"));
    m_zoomBox->setRange(kMinZoom, kMaxZoom);
    m_zoomBox->setValue(100);
    toolBar->addWidget(m_zoomBox);
    toolBar->addWidget(new QLabel(QStringLiteral("% ")));
    toolBar->addAction(aLocalizar);
    toolBar->widgetForAction(aLocalizar)->setObjectName(QStringLiteral("tbLocalizar"));
    toolBar->addAction(aSair);

    // The hits list starts hidden and shows after the first search, on the splitter's left.
    m_hits = new QListWidget;
    m_hits->setObjectName(QStringLiteral("lbLocalizar"));
    m_hits->hide();
    connect(m_hits, &QListWidget::itemClicked, this, &ReportPreview::lbLocalizarClick);

    m_view = new ReportPageView(this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("sbxPagina"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("sLocalizar"));
    m_splitter->addWidget(m_hits);
    m_splitter->addWidget(m_scroll);
    m_splitter->setStretchFactor(1, 1);
    // The stretch factor gives any extra width to the page side.
    m_splitter->setSizes({200, 800});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(m_splitter, 1);

    // Typing a number navigates; updatePageControls blocks this signal while it sets the box, and
    // the check skips the page already shown.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != m_page)
            showPage(page);
    });
    // Any zoom change not made by zoomToPageWidth (m_fitting unset) ends fit-to-width, so a later
    // resize keeps the zoom the user chose.
    connect(m_zoomBox, &QSpinBox::valueChanged, this, [this](int percent) {
        if (!m_fitting)
            m_fitWidth = false;
        m_view->setZoom(percent);
    });
    // The filter watches viewport resizes to re-fit the width.
    m_scroll->viewport()->installEventFilter(this);

    // This has to come after the view, spin box and count label exist, since showPage uses all
    // three.
    showPage(1);
}

ReportPreview::~ReportPreview() = default;

// Each action is added to the dialog with a window-wide shortcut context, so its shortcut works
// anywhere in the window, whichever menu or toolbar shows it.
QAction *ReportPreview::addCommand(const char *name, const QString &caption, const QString &hint,
                                   const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

int ReportPreview::zoom() const
{
    return m_zoomBox->value();
}

void ReportPreview::showPage(int page)
{
    const int count = m_document->pageCount();
    // Clamped to at least 1 even when there are no pages, in which case the view is blank. Each
    // page change scrolls back to the top.
    m_page = std::clamp(page, 1, std::max(1, count));
    m_view->setPage(m_document.get(), m_page - 1);
    m_scroll->verticalScrollBar()->setValue(0);
    updatePageControls();
}

void ReportPreview::updatePageControls()
{
    // The blocker keeps setRange and setValue from emitting valueChanged back into showPage.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setRange(1, std::max(1, m_document->pageCount()));
    m_pageBox->setValue(m_page);
    m_pageCount->setText(QStringLiteral(" de %1 ").arg(m_document->pageCount()));
}

void ReportPreview::setZoom(int percent)
{
    m_zoomBox->setValue(std::clamp(percent, kMinZoom, kMaxZoom));
}

void ReportPreview::zoomToPageWidth()
{
    m_fitWidth = true;
    // room is the viewport width less the desk margins, and the zoom is room / px-per-mm at 100% /
    // page width × 100: a 900 px viewport at 96 dpi with A4 gives 872 / 3.78 / 210 × 100,
    // truncated to 109.
    const int room = m_scroll->viewport()->width() - kDeskMargin;
    // m_fitting is set only until return, so the valueChanged handler sees this change as a fit
    // and keeps m_fitWidth.
    const QScopedValueRollback fitting(m_fitting, true);
    m_zoomBox->setValue(std::clamp(int(room / m_view->pxPerMm(100) / m_view->pageWidthMm() * 100), kMinZoom, kMaxZoom));
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The re-fit is deferred with a zero timer so it runs once the resize has been handled; the
    // check inside skips it if fit-to-width ended meanwhile.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitWidth)
        QTimer::singleShot(0, this, [this] {
            if (m_fitWidth)
                zoomToPageWidth();
        });
    return QDialog::eventFilter(watched, event);
}

// Fits whichever of width or height is tighter, through setZoom, so it also ends fit-to-width like
// any other chosen zoom.
void ReportPreview::zoomToWholePage()
{
    const double k = m_view->pxPerMm(100);
    const double byWidth = (m_scroll->viewport()->width() - kDeskMargin) / k / m_view->pageWidthMm();
    const double byHeight = (m_scroll->viewport()->height() - kDeskMargin) / k / m_view->pageHeightMm();
    setZoom(int(std::min(byWidth, byHeight) * 100));
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show maximises and fits; later shows keep the window as left.
    if (m_opened)
        return;
    m_opened = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    // Once the maximised layout is in place, as if the user pressed Ctrl+W.
    QTimer::singleShot(0, this, &ReportPreview::zoomToPageWidth);
}

bool ReportPreview::openFile(const QString &fileName)
{
    try {
        // Loading into a local first keeps the current document when loading throws.
        std::shared_ptr<ReportDocument> loaded = ReportDocument::load(fileName);
        m_document = std::move(loaded);
    } catch (const Error &e) {
        messages().error(windowTitle(), e.message());
        return false;
    }
    // Old hits point at pages of the previous document.
    m_hits->clear();
    showPage(1);
    return true;
}

namespace {

struct SaveTarget
{
    QString fileName;
    ReportFormat format;
};

// What "Salvar" writes for a name typed with a type chosen: an extension of one of the types
// decides the type; any other keeps the chosen one, whose extension a name without any gets
// (only the file's own name counts: a folder with a "." still gets it).
SaveTarget previewSaveTarget(const QString &typed, ReportFormat chosen)
{
    // Only the last path component is judged: "dados.1/saida" with Pdf chosen gives
    // "dados.1/saida.pdf", and "saida.csv" with Pdf chosen is written as Csv. An unknown extension
    // such as "saida.x" keeps the chosen format and the name as typed.
    const QString own = QFileInfo(typed).fileName();
    const ReportFormat format = reportFormatOfName(own).value_or(chosen);
    return {typed.chopped(own.size()) + reportOutputFileName(own, format), format};
}

} // namespace

QString ReportPreview::saveFile(const QString &fileName, ReportFormat format)
{
    const SaveTarget target = previewSaveTarget(fileName, format);
    // No progress callback is passed here.
    return renderToFile(*m_document, target.format, target.fileName);
}

void ReportPreview::search(const QString &text)
{
    m_hits->clear();
    // Each item keeps its hit's page number in UserRole for a click to jump to.
    for (const SearchHit &hit : searchDocument(*m_document, text)) {
        auto *item = new QListWidgetItem(hit.label(), m_hits);
        item->setData(Qt::UserRole, hit.page);
    }
    // The list shows even when nothing was found.
    m_hits->show();
}

void ReportPreview::aAbrirExecute()
{
    // Only the native format can be opened.
    const QString filter = reportFormat(ReportFormat::Native).displayName;
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), QString(), filter);
    if (!name.isEmpty())
        openFile(name);
}

void ReportPreview::aSalvarExecute()
{
    QFileDialog dialog(this, QStringLiteral("Salvar"));
    dialog.setObjectName(QStringLiteral("sdRelatorio"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // the dialog would ask about the name typed, before the extension is added; the question
    // is asked below, once, about the name written
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const ReportFormatInfo &info : reportFormats())
        filters.append(info.displayName);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Matched by the full display name, which tells the two "Texto" types apart by their extension
    // part.
    ReportFormat chosen = ReportFormat::Native;
    for (const ReportFormatInfo &info : reportFormats())
        if (info.displayName == dialog.selectedNameFilter())
            chosen = info.format;
    const SaveTarget target = previewSaveTarget(dialog.selectedFiles().constFirst(), chosen);
    // Only an existing file, not a folder, triggers the question, and No is the default answer.
    const QFileInfo existing(target.fileName);
    // worded as the file dialog's own question, Enter keeping the file
    if (existing.exists() && !existing.isDir()
        && messages().show(Messages::Icon::Warning, dialog.windowTitle(),
                           QStringLiteral("%1 já existe.\nDeseja substituí-la?").arg(existing.fileName()),
                           Messages::Yes | Messages::No, Messages::No) != Messages::Yes)
        return;
    try {
        // Errors are shown and the preview stays open.
        saveFile(target.fileName, target.format);
    } catch (const Error &e) {
        messages().error(windowTitle(), e.message());
    }
}

void ReportPreview::aImprimirExecute()
{
    try {
        // Checked up front so the print dialog never opens with no printer installed.
        if (QPrinterInfo::availablePrinters().isEmpty())
            throw Error(QStringLiteral("Não tem impressora instalada.\n\n"
                                           "Instalar o driver de uma impressora para visualizar o relatório"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(m_document->title());
        QPrintDialog dialog(&printer, this);
        // The dialog's page range is limited to the document's pages.
        dialog.setMinMax(1, std::max(1, m_document->pageCount()));
        if (dialog.exec() != QDialog::Accepted)
            return;
        QList<int> pages;
        // PageRange expands fromPage..toPage and CurrentPage is the page on screen; any other
        // choice leaves the list empty, which printDocument takes as every page.
        if (printer.printRange() == QPrinter::PageRange)
            for (int p = printer.fromPage(); p <= printer.toPage(); ++p)
                pages.append(p);
        else if (printer.printRange() == QPrinter::CurrentPage)
            pages.append(m_page);
        printDocument(*m_document, printer, pages);
    } catch (const Error &e) {
        messages().error(windowTitle(), e.message());
    }
}

void ReportPreview::aIrParaPaginaExecute()
{
    const std::optional<QString> answer =
        messages().input(QStringLiteral("Ir para Página"), QStringLiteral("Página"), QString::number(m_page));
    bool ok = false;
    // Cancel or a non-number does nothing; out-of-range numbers are clamped by showPage, so 999
    // goes to the last page.
    const int page = answer ? answer->trimmed().toInt(&ok) : 0;
    if (ok)
        showPage(page);
}

void ReportPreview::aLocalizarExecute()
{
    const std::optional<QString> text = messages().input(QStringLiteral("Localizar"), QStringLiteral("Texto"));
    // Cancel or empty text hides the list instead of searching.
    if (!text || text->isEmpty()) {
        m_hits->hide();   // the earlier hits stay in the hidden list
        return;
    }
    search(*text);
}

void ReportPreview::lbLocalizarClick(QListWidgetItem *item)
{
    // The page number comes from the item's UserRole, and showPage clamps it.
    if (item)
        showPage(item->data(Qt::UserRole).toInt());
}

} // namespace velto
