#pragma once

#include "framework/tfbase.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>

class QComboBox;
class QFileDialog;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TMDBGrid;
class TfCadastro;

namespace velto {
class DataSet;
class DataSetNavigator;
class FieldBinder;
class Provider;
} // namespace velto

// One condition of the Filtro search mode: added (with its parameter) only when its control
// is filled.
struct FiltroCadastro
{
    QWidget *controle = nullptr;
    QString condicao;                        // "CODIGO >= :CODIGO_DE " (ends in a blank)
    QString parametro;                       // "CODIGO_DE"; empty when the condition has none
    std::function<bool()> preenchido;
    std::function<QVariant()> valor;         // may throw a conversion error
    std::function<void()> limpar;
};

// A register a window picks rows from (its subject, supplier...): the command that opens it,
// how it is made, the TdmA dataset whose current row is the choice, the fields of this
// window that take the choice (their edits or grid columns are the row targets), what is
// copied, and the filter edits that take the chosen CODIGO.
struct ReferenciaCadastro
{
    QAction *acao = nullptr;                         // aAssunto
    std::function<TfCadastro *()> criar;             // a new register, without owner
    velto::DataSet *origem = nullptr;                // &dmA->cdsAssunto
    QString campoCodigo;                             // "ASSUNTO_CODIGO": the register opens on it
    QStringList alvos;                               // "ASSUNTO_CODIGO", "ASSUNTO_NOME"
    QList<QPair<QString, QString>> copiar;           // {"ASSUNTO_ID", "ID"}, ...
    QList<QPair<QString, QString>> colar;            // what the paste copies; empty: as copiar
    QList<QLineEdit *> filtros;                      // eAssuntoDe, eAssuntoAte
    std::function<bool(const velto::DataSet &)> aceitar;   // the lookup's extra condition
};

// The base of every register window: search page, form page and list page over one client
// dataset of TdmA, with cached editing applied by Aplicar, the three search modes (filters,
// saved search, all rows), count, clone, delete all, the generic list report and the modal
// lookup protocol. A concrete register gives its dataset, table, window name, query texts,
// form fields and grid columns; registers with more filters add them with adicionarFiltro.
class TfCadastro : public TfBase
{
    Q_OBJECT

public:
    explicit TfCadastro(QWidget *parent = nullptr);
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

    // The search page.
    QRadioButton *rbFiltro;
    QRadioButton *rbPersonalizada;
    QRadioButton *rbTodos;
    QLabel *lPesquisaCodigo;
    QLineEdit *eCodigoDe;
    QLabel *lCodigoAte;
    QLineEdit *eCodigoAte;
    QLabel *lPesquisaNome;
    QLineEdit *eNome;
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

    // The dataset has rows being edited or posted changes not yet applied.
    bool AlteracoesPendentes() const;
    // "Aplicar?" with Yes/No/Cancel: Yes applies, No cancels the changes. False when the
    // caller must stop (Cancel, or the apply failed and its message was shown).
    bool PerguntarAplicar();
    // Applies; a failure is shown, every change stays pending and false comes back.
    bool Aplicar();

    // Saved-search window, created by F9 without owner (set by the saved-search window's code).
    static std::function<TfCadastro *()> &FabricaPesquisa();

    // The modal lookup protocol: shows `janela` modally on `codigo` (0: no preset) and frees
    // it. The register's dataset then has the chosen row current.
    static void Consultar(TfCadastro *janela, int codigo);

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
    // without opening it; bound once the window has references.
    virtual void aColarExecute();
    // Export of the listed rows in one of the save dialog's first four file types (a window
    // that adds a fifth handles it after calling this), and import of a ";"-separated text
    // through the preview TfImportar into new rows of the register, pending until applied.
    virtual void aExportarExecute();
    virtual void aImportarExecute();
    // Whether a search can run now.
    virtual bool aPesquisarUpdate() const;

protected:
    // What a concrete register declares.
    void setDataSet(velto::DataSet &cds);
    QString Tabela;           // "ASSUNTO": the count's table
    QString Janela;           // "Assunto": the saved searches' window name
    QString SelectNenhum;     // no row
    QString SelectPesquisa;   // one code, :CODIGO
    QString SelectTodos;      // every row, ending in a blank

    // The form page: a labelled data edit for `campo`.
    QLineEdit *adicionarCampo(const QString &nome, const QString &rotulo, const QString &campo);
    QFormLayout *formulario() const { return m_formulario; }
    // Where registers put further filter controls (below the name filter).
    QGridLayout *areaFiltros() const { return m_areaFiltros; }
    void adicionarFiltro(FiltroCadastro filtro);
    // A code (integer) or name-part ("%" + first 28 characters + "%") filter over an edit.
    static FiltroCadastro filtroInteiro(QLineEdit *edit, const QString &condicao, const QString &parametro);
    static FiltroCadastro filtroNome(QLineEdit *edit, const QString &condicao, const QString &parametro);

    // Binds the reference's command: the modal lookup, then the copy into this window.
    void adicionarReferencia(ReferenciaCadastro referencia);
    const QList<ReferenciaCadastro> &referencias() const { return m_referencias; }

    // The text a saved search with `sql` runs: the whole statement or SelectTodos + sql.
    QString ComandoPersonalizado(const QString &sql) const;
    // The command and parameters of the chosen mode (conversion errors raised here).
    QString MontarComando(QVariantMap &parametros) const;

    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montarPesquisa();
    void montarAcoes();
    void montarDialogosArquivo();
    void limparFiltros();
    void carregarPersonalizadas();
    void abrir(const QString &sql, const QVariantMap &parametros);
    bool filtroEmFoco(QObject *watched) const;
    void consultar(const ReferenciaCadastro &r);
    bool ehAlvo(const ReferenciaCadastro &r) const;
    bool copiarLinha(const ReferenciaCadastro &r, bool colando);
    bool colarFiltro(const ReferenciaCadastro &r);

    velto::DataSet *m_cds = nullptr;
    velto::FieldBinder *m_binder = nullptr;
    QFormLayout *m_formulario;
    QGridLayout *m_areaFiltros;
    QList<FiltroCadastro> m_filtros;
    QList<ReferenciaCadastro> m_referencias;
};
