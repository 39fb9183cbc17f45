/*
 * Builds a header window's register definition from a HeaderKind, hands it to TfCadastro, then
 * binds the controls the definition creates by name. The query columns, the form fields and the
 * grid columns all follow one order, with VENCIMENTO added to each only when the kind has a due
 * date, so the three stay matched. The search filters cover code, own code, issue date and change
 * date.
 */
#include "stock/headerregister.h"

#include "framework/fields/datepicker.h"

#include <QComboBox>
#include <QLineEdit>

using namespace velto;

namespace {

// Copies the kind's table, caption, icon and dataset, and the given actions, into a fresh
// definition; everything else depends only on dueDate and changeDateEditable.
RegisterDefinition headerDefinition(const HeaderKind &kind, const QList<ActionDefinition> &actions)
{
    RegisterDefinition d;
    d.table = kind.table;
    d.caption = kind.caption;
    d.icon = kind.icon;
    d.dataSet = kind.dataSet;
    d.actions = actions;
    // The date list ends in a comma and a space because FECHADA follows it; with a due date the
    // select reads EMISSAO, ALTERACAO, VENCIMENTO in that order.
    const QString dates = kind.dueDate ? QStringLiteral("EMISSAO, ALTERACAO, VENCIMENTO, ")
                                       : QStringLiteral("EMISSAO, ALTERACAO, ");
    d.setQueries(QStringLiteral("ID, CODIGO, CODIGOF, ") + dates + QStringLiteral("FECHADA, USUARIO, OBSERVACAO "),
                 kind.table + u' ');

    SearchFilter code = codeRange(QStringLiteral("&Código"), QStringLiteral("eCodigoDe"), QStringLiteral("eCodigoAte"),
                                  QStringLiteral("CODIGO"), QStringLiteral("CODIGO"))
                            .withLabelNames({QStringLiteral("lPesquisaCodigo"), QStringLiteral("lCodigoAte")});
    // Both code ranges set copyDown; the two date ranges keep the filter default.
    code.copyDown = true;
    SearchFilter own = codeRange(QStringLiteral("Có&digof"), QStringLiteral("eCodigofDe"), QStringLiteral("eCodigofAte"),
                                 QStringLiteral("CODIGOF"), QStringLiteral("CODIGOF"));
    own.copyDown = true;
    // no filter on the due date
    d.filters = {code, own,
                 dateRange(QStringLiteral("&Emissão"), QStringLiteral("dtpEmissaoDe"), QStringLiteral("dtpEmissaoAte"),
                           QStringLiteral("EMISSAO"), QStringLiteral("EMISSAO")),
                 dateRange(QStringLiteral("&Alteração"), QStringLiteral("dtpAlteracaoDe"),
                           QStringLiteral("dtpAlteracaoAte"), QStringLiteral("ALTERACAO"), QStringLiteral("ALTERACAO"))};

    FormField alteracao = edit(QStringLiteral("dbeAlteracao"), QStringLiteral("ALTERACAO"), QStringLiteral("Alteração"));
    // When changeDateEditable is set, only the look is set to Info; otherwise info() is called, as
    // it is for CODIGO and USUARIO below.
    if (kind.changeDateEditable)
        alteracao.look = FormField::Look::Info;
    else
        alteracao.info();
    d.fields = {
        edit(QStringLiteral("dbeCodigo"), QStringLiteral("CODIGO"), QStringLiteral("&Código")).info(),
        edit(QStringLiteral("dbeCodigof"), QStringLiteral("CODIGOF"), QStringLiteral("Có&digof"))
            .code()
            .withHint(QStringLiteral("Códigof ") + kind.caption + QStringLiteral("\r\nDefinido pelo fornecedor")),
        edit(QStringLiteral("dbeEmissao"), QStringLiteral("EMISSAO"), QStringLiteral("&Emissão")),
        alteracao,
    };
    // The due-date field sits between ALTERACAO and FECHADA, and only for kinds with dueDate.
    if (kind.dueDate)
        d.fields << edit(QStringLiteral("dbeVencimento"), QStringLiteral("VENCIMENTO"), QStringLiteral("Venci&mento"));
    // FECHADA is picked from N or S, the same values closeCurrentHeader writes.
    d.fields << combo(QStringLiteral("dbcbFechada"), QStringLiteral("FECHADA"), QStringLiteral("Fec&hada"),
                      {QStringLiteral("N"), QStringLiteral("S")})
             << edit(QStringLiteral("dbeUsuario"), QStringLiteral("USUARIO"), QStringLiteral("&Usuário")).info()
             << edit(QStringLiteral("dbeObservacao"), QStringLiteral("OBSERVACAO"), QStringLiteral("Obser&vação"));

    const QColor info = TfCadastro::infoColor();
    // The grid columns for CODIGO, ALTERACAO and USUARIO take the info colour and are read-only,
    // matching their form fields.
    const auto readOnly = [&info](const QString &field) {
        GridColumn c = gridColumn(field, info);
        c.readOnly = true;
        return c;
    };
    d.columns = {readOnly(QStringLiteral("CODIGO")), gridColumn(QStringLiteral("CODIGOF"), TfCadastro::CodeColor),
                 gridColumn(QStringLiteral("EMISSAO")), readOnly(QStringLiteral("ALTERACAO"))};
    if (kind.dueDate)
        d.columns << gridColumn(QStringLiteral("VENCIMENTO"));
    d.columns << gridColumn(QStringLiteral("FECHADA")) << readOnly(QStringLiteral("USUARIO"))
              << gridColumn(QStringLiteral("OBSERVACAO"));
    d.activeControl = QStringLiteral("dbeCodigo");
    return d;
}

} // namespace

// Each member is fetched by the object name given in headerDefinition, so a renamed field or
// filter control must be renamed in both places.
HeaderRegister::HeaderRegister(QWidget *parent, const HeaderKind &kind, const QList<ActionDefinition> &actions)
    : TfCadastro(parent, headerDefinition(kind, actions)),
      eCodigofDe(control<QLineEdit>(QStringLiteral("eCodigofDe"))),
      eCodigofAte(control<QLineEdit>(QStringLiteral("eCodigofAte"))),
      dtpEmissaoDe(control<DatePicker>(QStringLiteral("dtpEmissaoDe"))),
      dtpEmissaoAte(control<DatePicker>(QStringLiteral("dtpEmissaoAte"))),
      dtpAlteracaoDe(control<DatePicker>(QStringLiteral("dtpAlteracaoDe"))),
      dtpAlteracaoAte(control<DatePicker>(QStringLiteral("dtpAlteracaoAte"))),
      dbeCodigo(control<QLineEdit>(QStringLiteral("dbeCodigo"))),
      dbeCodigof(control<QLineEdit>(QStringLiteral("dbeCodigof"))),
      dbeEmissao(control<QLineEdit>(QStringLiteral("dbeEmissao"))),
      dbeAlteracao(control<QLineEdit>(QStringLiteral("dbeAlteracao"))),
      dbeVencimento(control<QLineEdit>(QStringLiteral("dbeVencimento"))),
      dbcbFechada(control<QComboBox>(QStringLiteral("dbcbFechada"))),
      dbeUsuario(control<QLineEdit>(QStringLiteral("dbeUsuario"))),
      dbeObservacao(control<QLineEdit>(QStringLiteral("dbeObservacao")))
{
}
