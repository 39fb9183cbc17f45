#pragma once

#include "reporting/reportdocument.h"
#include "reporting/reportrenderers.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QScrollArea;
class QSpinBox;
class QSplitter;

namespace velto {

class ReportPageView;

// "Visualização": one page at a time, with the commands to open, save and print, move
// between pages, zoom, and find a text ("Localizar...") with the list of its hits. Opens
// maximised at the page's width.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreview(std::shared_ptr<ReportDocument> document, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportDocument &document() const { return *m_document; }
    int currentPage() const { return m_page; }   // 1-based
    int zoom() const;                            // percent

    void showPage(int page);
    void setZoom(int percent);
    void zoomToPageWidth();
    void zoomToWholePage();

    // Replaces the report with one of our files; false (after the message) when refused.
    bool openFile(const QString &fileName);
    // Writes the report as "Salvar" does with `format` chosen: an extension of one of the
    // types decides the type, a name without any gets the format's. Returns the name written.
    QString saveFile(const QString &fileName, ReportFormat format);
    // Fills the hit list with every printed text holding `text` and shows it.
    void search(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addCommand(const char *name, const QString &caption, const QString &hint,
                        const QKeySequence &shortcut = {});
    void aAbrirExecute();
    void aSalvarExecute();
    void aImprimirExecute();
    void aIrParaPaginaExecute();
    void aLocalizarExecute();
    void lbLocalizarClick(QListWidgetItem *item);
    void updatePageControls();

    std::shared_ptr<ReportDocument> m_document;
    int m_page = 1;
    bool m_opened = false;
    bool m_fitWidth = false;   // page width kept as the window resizes, until zoomed otherwise
    bool m_fitting = false;
    ReportPageView *m_view;
    QScrollArea *m_scroll;
    QSpinBox *m_pageBox;
    QSpinBox *m_zoomBox;
    QLabel *m_pageCount;
    QListWidget *m_hits;
    QSplitter *m_splitter;
};

} // namespace velto
