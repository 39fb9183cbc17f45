#pragma once

#include "framework/registerdefinition.h"
#include "framework/tfbase.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFileDialog;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TMDBGrid;

namespace velto {
class DataSet;
class DataSetNavigator;
class FieldBinder;
class Provider;
namespace fb {
class Transaction;
}
} // namespace velto

// The base of every register window: search page, form page and list page over one client
// dataset of TdmA, with cached editing applied by Aplicar, the three search modes (filters,
// saved search, all rows), count, clone, delete all, the generic list report and the modal
// lookup protocol. A concrete register passes its whole definition (dataset, table, window
// name, query texts, form fields, grid columns, filters, lookups) to the constructor.
class TfCadastro : public TfBase
{
    Q_OBJECT

public:
    TfCadastro(QWidget *parent, velto::RegisterDefinition definition);
    ~TfCadastro() override;

    // The code the window opens on; 0 opens it without a preset.
    int Codigo = 0;

    // Pages and the bottom bar.
    QTabWidget *pcCadastro;
    QWidget *tsPesquisa;
    QWidget *tsFormulario;
    QWidget *tsLista;
    QPushButton *bPesquisar;
    TMDBGrid *dbgCadastro;
    QWidget *pInferior;
    velto::DataSetNavigator *dbnCadastro;
    QPushButton *bAplicar;
    QPushButton *bCancelar;

    // The search page. The code and name filters are null in a register without them.
    QRadioButton *rbFiltro;
    QRadioButton *rbPersonalizada;
    QRadioButton *rbTodos;
    QLabel *lPesquisaCodigo = nullptr;
    QLineEdit *eCodigoDe = nullptr;
    QLabel *lCodigoAte = nullptr;
    QLineEdit *eCodigoAte = nullptr;
    QLabel *lPesquisaNome = nullptr;
    QLineEdit *eNome = nullptr;
    QComboBox *cbPersonalizada;   // text: the saved search's NOME; Qt::UserRole: its ID
    QToolButton *sbtPesquisa;
    QPushButton *bContar;

    // The export's save dialog and the import's open dialog.
    QFileDialog *sdCadastro;
    QFileDialog *odCadastro;

    QAction *aClonar;
    QAction *aImportar;
    QAction *aExportar;
    QAction *aRelatorio;
    QAction *aAplicar;
    QAction *aCancelar;
    QAction *aDeletarTodos;
    QAction *aPesquisar;
    QAction *aContar;
    QAction *aPesquisa;

    // The dataset the window shows (dsCadastro's dataset); null until the register sets it.
    velto::DataSet *dsCadastro() const { return m_cds; }
    velto::FieldBinder *binder() const { return m_binder; }
    const velto::RegisterDefinition &definition() const { return m_definition; }

    // A control the definition made, by its name (form fields, filters, buttons).
    template<typename T = QWidget>
    T *control(const QString &name) const { return findChild<T *>(name); }

    // The dataset has rows being edited or posted changes not yet applied.
    bool hasPendingChanges() const;
    // "Aplicar?" with Yes/No/Cancel: Yes applies, No cancels the changes. False when the
    // caller must stop (Cancel, or the apply failed and its message was shown).
    bool askToApply();
    // Applies; a failure is shown, every change stays pending and false comes back.
    bool Aplicar();

    // Saved-search window, created by F9 without owner (set by the saved-search window's code).
    static std::function<TfCadastro *()> &savedSearchFactory();

    // The modal lookup protocol: shows `window` modally on `code` (0: no preset) and frees
    // it. The register's dataset then has the chosen row current.
    static void showAsLookup(TfCadastro *window, int code);
    // Shown modally as a pick: Esc closes it as its close button does, Enter or a double
    // click on a list row chooses that row and closes it.
    bool isPick() const { return isModal(); }

    // Where the focus goes after the insert button: the list's new row while the list page
    // shows, else the form page's first field (the active control when the register names
    // one, otherwise its first editable field).
    QWidget *firstField() const;

    // The info colour (read-only values) and the code's money green.
    static QColor infoColor();
    static inline const QColor CodeColor = QColor(0xC0, 0xDC, 0xC0);

    // Handlers; a register that adds its own calls these first.
    virtual void aPesquisarExecute();
    virtual void aAplicarExecute();
    virtual void aCancelarExecute();
    virtual void aClonarExecute();
    virtual void aDeletarTodosExecute();
    virtual void aRelatorioExecute();
    virtual void aContarExecute();
    virtual void aPesquisaExecute();
    // The paste (Ctrl+F2): the current row of the first register whose target has the focus,
    // without opening it; bound when the definition has lookups.
    virtual void aColarExecute();
    // Export of the listed rows in one of the save dialog's first four file types (a window
    // that adds a fifth handles it after calling this), and import of a ";"-separated text
    // through the preview TfImportar into new rows of the register, pending until applied.
    virtual void aExportarExecute();
    virtual void aImportarExecute();
    // Whether a search can run now.
    virtual bool aPesquisarUpdate() const;

protected:
    // One condition of the Filtro mode, added (with its parameter) only while its control is
    // filled. The definition's filters become these; a register may add its own.
    struct ActiveFilter
    {
        QWidget *control = nullptr;
        QString condition;                       // "CODIGO >= :CODIGO_DE " (ends in a blank)
        QString parameter;                       // "CODIGO_DE"; empty when the condition has none
        std::function<bool()> filled;
        std::function<QVariant()> value;         // may throw a conversion error
        std::function<void()> clear;
        QString join;                            // FROM text the condition needs; empty: none
        QStringList leads;                       // SearchFilter::leads
        QString equality;                        // added while `single` holds
        std::function<bool()> single;
    };
    void addFilter(ActiveFilter filter);
    // A command another window serves: without a handler it stays off for good; with one it
    // runs it, enabled while the list has rows when `needsRows`.
    void serveCommand(QAction *action, std::function<void()> handler, bool needsRows);
    // Where a register puts search controls of its own (below the definition's filters).
    QGridLayout *extraFilterArea() const { return m_extraFilters; }

    // The text a saved search with `sql` runs: the whole statement or SelectTodos + sql.
    QString savedSearchCommand(const QString &sql) const;
    // The command and parameters of the chosen mode (conversion errors raised here).
    virtual QString buildCommand(QVariantMap &parameters) const;
    // SelectTodos with `joins`, the tables the filters in use need. When those filters all
    // lead to one register (SearchFilter::withLead), the search starts there: its joins,
    // inner and with the key kept from the server, and `joins` come first after the main table.
    QString selectWith(const QString &joins) const;

    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // On the search page Enter in the last filter edit goes to the search button.
    void FormKeyDown(QKeyEvent *event) override;

private:
    void setDataSet(velto::DataSet &cds);
    void buildSearchPage();
    void buildFilters();
    void buildActions();
    // A command the register declared: its name, caption, shortcut, hint and image.
    QAction *declaredAction(const velto::ActionDefinition &action);
    void buildFileDialogs();
    void buildForm();
    void buildLookups();
    void addButton(QWidget *page, QLayout *layout, const QString &name, const QString &action);
    void clearFilters();
    void loadSavedSearches();
    // A search reads its rows in slices (the list shows at once); a code preset at once.
    enum class Reading { AtOnce, InSlices };
    // A read-only transaction handed over is the read's own (what it read before stays in one snapshot).
    void open(const QString &sql, const QVariantMap &parameters, Reading reading = Reading::AtOnce,
              std::unique_ptr<velto::fb::Transaction> transaction = nullptr);
    const ActiveFilter *filterOf(QObject *watched) const;
    bool isLastFilterEdit(QWidget *w) const;
    QList<const ActiveFilter *> filtersInConditionOrder() const;
    void lookUp(const velto::RegisterLookup &r);
    // The rows listed read again with the query that listed them, on the same row (by ID).
    void rereadRows();
    // A key or double click on the list that chooses the pick's row; true when it closed.
    bool choosesPick(QObject *watched, QEvent *event);
    void focusNewRow();
    static bool canOpen(const velto::RegisterLookup &r);
    // One of `fields` has the focus: its control, or its grid column on the list page.
    bool isTarget(const QStringList &fields) const;
    bool copyRow(const velto::RegisterLookup &r, bool pasting);
    const velto::FilterTarget *focusedFilter(const velto::RegisterLookup &r) const;

    velto::RegisterDefinition m_definition;
    velto::DataSet *m_cds = nullptr;
    // The search under way reads the saved search's text in its own transaction, not another.
    velto::fb::Transaction *m_searchTransaction = nullptr;
    velto::FieldBinder *m_binder = nullptr;
    QGridLayout *m_searchGrid;
    QGridLayout *m_extraFilters;
    QList<ActiveFilter> m_filters;
    bool m_modeWasChecked = false;   // the mode's radio button as the clerk pressed it
    QList<QPair<QLineEdit *, QLineEdit *>> m_copyDown;   // leaving the first copies into the second
    QList<QPair<QString, QString>> m_buttons;            // button name, action name: bound once actions exist
    // SelectTodos rewritten to start at the register the filters lead to (selectWith)
    struct LedSelect
    {
        QStringList leads;
        QString select;
        qsizetype joinsAt;   // where the filters' joins go
    };
    mutable std::optional<LedSelect> m_ledSelect;
};
