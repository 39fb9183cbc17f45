/*
 * Adapts the generic register TfCadastro to movements, adding time filters, the totals-report
 * action, a hand-built filter statement and the rules for which edits are read-only. followState
 * runs at construction, on each state change of the dataset and at the end of FormShow, setting
 * each edit's read-only flag from the insert state and the seller lock. While Filtro is checked,
 * buildCommand hands over to filterCommand, which reads the search controls through the Condicoes
 * and Juncoes tables and fills the parameter map alongside the SQL. Paste and clone are wrapped so
 * a locked seller can't be changed through them.
 */
#include "sales/tfmovimento.h"

#include "common/error.h"
#include "common/routines_text.h"
#include "data/tdma/tdma.h"
#include "framework/fieldbinder.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/timepicker.h"
#include "framework/grid/tmdbgrid.h"
#include "sales/tfmovimento_definicao.h"

#include <QAction>
#include <QMenu>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

using namespace velto;

QPointer<TfMovimento> fMovimento;

namespace {

// The Filtro conditions in the order they are added, each while its control is filled.
const QList<QPair<const char *, const char *>> Condicoes{
    {"eProdutoCodigoDe", "P.CODIGO >= :PRODUTO_CODIGO_DE "},
    {"eProdutoCodigoAte", "P.CODIGO <= :PRODUTO_CODIGO_ATE "},
    {"eProdutoCodigofDe", "P.CODIGOF >= :PRODUTO_CODIGOF_DE "},
    {"eProdutoCodigofAte", "P.CODIGOF <= :PRODUTO_CODIGOF_ATE "},
    {"eProdutoNome", "P.NOME LIKE :NOME "},
    {"eEdicaoCodigoDe", "E.CODIGO >= :EDICAO_CODIGO_DE "},
    {"eEdicaoCodigoAte", "E.CODIGO <= :EDICAO_CODIGO_ATE "},
    {"eEdicaoCodigofDe", "E.CODIGOF >= :EDICAO_CODIGOF_DE "},
    {"eEdicaoCodigofAte", "E.CODIGOF <= :EDICAO_CODIGOF_ATE "},
    {"eEdicaoTituloCapa", "E.TITULO_CAPA LIKE :TITULO_CAPA "},
    {"eVendedorDe", "V.CODIGO >= :VENDEDOR_CODIGO_DE "},
    {"eVendedorAte", "V.CODIGO <= :VENDEDOR_CODIGO_ATE "},
    {"eClienteDe", "L.CODIGO >= :CLIENTE_CODIGO_DE "},
    {"eClienteAte", "L.CODIGO <= :CLIENTE_CODIGO_ATE "},
    {"eHistoricoDe", "H.CODIGO >= :HISTORICO_CODIGO_DE "},
    {"eHistoricoAte", "H.CODIGO <= :HISTORICO_CODIGO_ATE "},
    {"eFornecedorDe", "F.CODIGO >= :FORNECEDOR_CODIGO_DE "},
    {"eFornecedorAte", "F.CODIGO <= :FORNECEDOR_CODIGO_ATE "},
    {"eEditoraDe", "D.CODIGO >= :EDITORA_CODIGO_DE "},
    {"eEditoraAte", "D.CODIGO <= :EDITORA_CODIGO_ATE "},
    {"eAutorDe", "U.CODIGO >= :AUTOR_CODIGO_DE "},
    {"eAutorAte", "U.CODIGO <= :AUTOR_CODIGO_ATE "},
    {"eAssuntoDe", "A.CODIGO >= :ASSUNTO_CODIGO_DE "},
    {"eAssuntoAte", "A.CODIGO <= :ASSUNTO_CODIGO_ATE "},
    {"eGrupoDe", "G.CODIGO >= :GRUPO_CODIGO_DE "},
    {"eGrupoAte", "G.CODIGO <= :GRUPO_CODIGO_ATE "},
    {"dtpDataDe", "M.DATA >= :DATA_DE "},
    {"dtpDataAte", "M.DATA <= :DATA_ATE "},
    {"dtpHoraDe", "M.HORA >= :HORA_DE "},
    {"dtpHoraAte", "M.HORA <= :HORA_ATE "},
};

// The registers of the product, joined (inner) while one of their edits holds a code.
const QList<QPair<const char *, const char *>> Juncoes{
    {"eFornecedor", "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "},
    {"eEditora", "JOIN EDITORA D ON D.ID = P.EDITORA_ID "},
    {"eAutor", "JOIN AUTOR U ON U.ID = P.AUTOR_ID "},
    {"eAssunto", "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "},
    {"eGrupo", "JOIN GRUPO G ON G.ID = P.GRUPO_ID "},
};

// The form edits that always stay read-only: the database's and the edition's values.
const QStringList SempreLeitura{QStringLiteral("dbeCreditoDebito"), QStringLiteral("dbeProdutoCodigo"),
                                QStringLiteral("dbeProdutoCodigof"), QStringLiteral("dbeProdutoNome"),
                                QStringLiteral("dbeEdicaoCodigof"), QStringLiteral("dbeTituloCapa"),
                                QStringLiteral("dbeEdicaoCapa"), QStringLiteral("dbeTotal"),
                                QStringLiteral("dbeData"), QStringLiteral("dbeHora"), QStringLiteral("dbeUsuario")};

// Throws for anything toInt rejects, such as "12a" or "3000000000", which is beyond 32 bits;
// filterCommand calls it only for non-empty text.
qint32 inteiro(const QString &text)
{
    bool ok = false;
    const qint32 v = text.toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return v;
}

// Returns the first :NAME in a condition: "P.CODIGO >= :PRODUTO_CODIGO_DE " gives
// "PRODUTO_CODIGO_DE". Each entry of Condicoes has exactly one; with no match the result is empty.
QString parametro(const QString &condition)
{
    static const QRegularExpression nome(QStringLiteral(":([A-Z_]+)"));
    return nome.match(condition).captured(1);
}

QString estilo(const QColor &color)
{
    return QStringLiteral("background-color: %1").arg(color.name());
}

} // namespace

TfMovimento::TfMovimento(QWidget *parent)
    : TfCadastro(parent, movimento::definition())
{
    // the time pickers close the filter rows
    QGridLayout *area = extraFilterArea();
    auto *label = new QLabel(QStringLiteral("Hora"), tsPesquisa);
    auto *ate = new QLabel(QStringLiteral("até"), tsPesquisa);
    // The new row goes below every existing filter row, with the label in column 0, "até" in
    // column 2 and the two pickers in columns 1 and 3 as column steps by 2.
    const int row = area->rowCount();
    area->addWidget(label, row, 0);
    area->addWidget(ate, row, 2);
    int column = 1;
    for (const char *name : {"dtpHoraDe", "dtpHoraAte"}) {
        auto *t = new TimePicker(tsPesquisa);
        t->setObjectName(QLatin1String(name));
        t->reset();
        area->addWidget(t, row, column);
        column += 2;
        // Each picker is registered as a filter that counts as filled while it is checked and is
        // reset when cleared; the reset before it is added gives it the same starting state that
        // clearing gives.
        addFilter({t, QString(), QString(), [t] { return t->isChecked(); }, {}, [t] { t->reset(); }});
    }
    // This is set after the loop, because control() can only find the picker once it exists.
    label->setBuddy(control(QStringLiteral("dtpHoraDe")));

    aRelatorioTotalMovimento = findChild<QAction *>(QStringLiteral("aRelatorioTotalMovimento"));
    pmBase->addSeparator();
    pmBase->addAction(aRelatorioTotalMovimento);
    // Running the action does nothing while no report function is assigned; the update handler
    // also disables it then, and while the list is closed or empty.
    onExecute(aRelatorioTotalMovimento, [this] {
        if (totalsReport())
            totalsReport()(this);
    });
    onUpdate(aRelatorioTotalMovimento, [this] {
        return bool(totalsReport()) && dsCadastro()->isActive() && !dsCadastro()->isEmpty();
    });

    connect(dsCadastro(), &DataSet::stateChanged, this, [this] { followState(); });
    followState();
}

std::function<void(QWidget *)> &TfMovimento::totalsReport()
{
    // One function is shared by every instance and stays empty until it is assigned; the register
    // never builds the report itself.
    static std::function<void(QWidget *)> report;
    return report;
}

bool TfMovimento::sellerLocked() const
{
    return !dmA->VendedorLivre();
}

// Only a movement being inserted takes typing; the seller only from SYSDBA.
void TfMovimento::followState()
{
    // Only fields with a QLineEdit control are handled. Example: in insert state with the seller
    // locked, dbeVendedorCodigo stays read-only while dbeClienteCodigo takes typing; in any other
    // state both are read-only.
    const bool novo = dsCadastro()->state() == DataSetState::Insert;
    for (const FormField &f : definition().fields) {
        if (SempreLeitura.contains(f.name))
            continue;
        auto *e = control<QLineEdit>(f.name);
        if (!e)
            continue;
        const bool vendedor = f.field.startsWith(QLatin1String("VENDEDOR_"));
        e->setReadOnly(!novo || (vendedor && sellerLocked()));
    }
}

void TfMovimento::FormShow()
{
    // A failure of the base FormShow is held back, so the list is still emptied and the seller
    // styling and read-only flags are still applied; it is rethrown at the end.
    std::exception_ptr falha;
    try {
        TfCadastro::FormShow();
    } catch (...) {
        falha = std::current_exception();
    }
    // the list starts empty, whatever an earlier window left in it
    DataSet &cds = *dsCadastro();
    // Pending changes leave the dataset as it is, so unsaved rows are not thrown away; otherwise
    // it is reopened read-only on SelectNenhum.
    if (!hasPendingChanges()) {
        cds.close();
        Provider &dsp = dmA->provedor(cds);
        dsp.clearParams();
        dsp.setSql(definition().SelectNenhum);
        dmA->Abrir(cds, fb::Transaction::Access::ReadOnly);
    }
    // With the seller locked, the seller edits get the info background and the grid switches to
    // columns in which the seller is also read-only.
    if (sellerLocked()) {
        for (const char *name : {"dbeVendedorCodigo", "dbeVendedorNome"})
            if (auto *e = control<QLineEdit>(QLatin1String(name)))
                e->setStyleSheet(estilo(infoColor()));
        dbgCadastro->setColumns(movimento::gridColumns(true));
    }
    followState();
    if (falha)
        std::rethrow_exception(falha);
}

QString TfMovimento::filterCommand(QVariantMap &parameters) const
{
    QString juncoes;
    // A join is added when either edit of its range has text; for example, a filled eAutorDe adds
    // JOIN AUTOR U, which the U.CODIGO condition needs.
    for (const auto &[prefixo, juncao] : Juncoes) {
        const auto *de = control<QLineEdit>(QLatin1String(prefixo) + QLatin1String("De"));
        const auto *ate = control<QLineEdit>(QLatin1String(prefixo) + QLatin1String("Ate"));
        if (!de->text().isEmpty() || !ate->text().isEmpty())
            juncoes += QLatin1String(juncao);
    }

    QString condicao;
    for (const auto &[nome, texto] : Condicoes) {
        const QString name = QLatin1String(nome);
        const QString cond = QString::fromLatin1(texto);
        QVariant valor;
        if (const auto *e = control<QLineEdit>(name)) {
            // A LIKE condition matches the text anywhere: "Veja" binds "%Veja%", after cutting it
            // to 28 characters. Every other edit must hold a 32-bit integer, or the whole command
            // throws.
            if (!e->text().isEmpty())
                valor = cond.contains(QLatin1String(" LIKE ")) ? QVariant(QLatin1Char('%') + e->text().left(28) + u'%')
                                                               : QVariant(inteiro(e->text()));
        } else if (const auto *d = control<DatePicker>(name)) {
            if (d->isChecked())
                valor = d->date();
        } else if (const auto *t = control<TimePicker>(name)) {
            if (t->isChecked()) {
                const QTime h = t->time();
                // Milliseconds are dropped, so 14:05:09.731 binds as 14:05:09.
                valor = QTime(h.hour(), h.minute(), h.second());
            }
        }
        // One validity test governs both the condition and its parameter, so the two stay paired.
        AdicionarCondicao(valor.isValid(), condicao, cond);
        if (valor.isValid())
            parameters.insert(parametro(cond), valor);
    }
    // One customer is also named by its key, so the server reads that customer's movements by
    // the index of customer and date instead of every movement of the dates, whatever the index
    // statistics say. Codes are unique, so the rows are the same.
    const QString de = control<QLineEdit>(QStringLiteral("eClienteDe"))->text();
    // This applies only when both customer edits hold the same code, such as "42" and "42". The
    // subquery reuses :CLIENTE_CODIGO_DE, which the loop has already bound because eClienteDe is
    // filled.
    AdicionarCondicao(!de.isEmpty() && de == control<QLineEdit>(QStringLiteral("eClienteAte"))->text(), condicao,
                      QStringLiteral("M.CLIENTE_ID = (SELECT ID FROM CLIENTE WHERE CODIGO = :CLIENTE_CODIGO_DE) "));
    return selectWith(juncoes) + condicao;
}

QString TfMovimento::buildCommand(QVariantMap &parameters) const
{
    return rbFiltro->isChecked() ? filterCommand(parameters) : TfCadastro::buildCommand(parameters);
}

bool TfMovimento::sellerFocused() const
{
    // True when focus is on one of the form's seller edits. On the list page it is also true when
    // the grid's selected field is a VENDEDOR_ one; there, a selected field of any other kind
    // gives false.
    const QWidget *foco = focusWidget();
    for (const char *name : {"dbeVendedorCodigo", "dbeVendedorNome"})
        if (foco && foco == control(QLatin1String(name)))
            return true;
    if (pcCadastro->currentWidget() == tsLista)
        if (const Field *f = dbgCadastro->selectedField())
            return f->name().startsWith(QLatin1String("VENDEDOR_"));
    return false;
}

void TfMovimento::aColarExecute()
{
    // a locked seller takes nothing, not even a paste
    if (sellerLocked() && sellerFocused())
        return;
    TfCadastro::aColarExecute();
}

// A copy keeps the user's own seller unless the user may choose one.
void TfMovimento::aClonarExecute()
{
    TfCadastro::aClonarExecute();
    // Only an insert is changed: the seller fields copied from the source row are cleared, and
    // TdmA's new-record step then runs again on the copy, as it does for a new movement.
    if (sellerLocked() && dsCadastro()->state() == DataSetState::Insert) {
        for (const char *c : {"VENDEDOR_ID", "VENDEDOR_CODIGO", "VENDEDOR_NOME"})
            dsCadastro()->fieldByName(QLatin1String(c)).clear();
        dmA->cdsMovimentoNewRecord(*dsCadastro());
    }
}
