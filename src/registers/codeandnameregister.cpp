/*
 * Builds the shared definition of the code-and-name registers, plus the window class that fetches
 * its two edits by the object names that definition gives them.
 */
#include "registers/codeandnameregister.h"

#include <QLineEdit>

using namespace velto;

RegisterDefinition codeAndNameDefinition(const QString &table, const QString &caption, Image icon, DataSet &cds)
{
    RegisterDefinition d;
    d.table = table;
    d.caption = caption;
    d.icon = icon;
    d.dataSet = &cds;
    d.setQueries(QStringLiteral("ID, CODIGO, NOME "), table + u' ');
    d.fields = {
        edit(QStringLiteral("dbeCodigo"), QStringLiteral("CODIGO"), QStringLiteral("&Código"))
            .code()
            .withHint(QStringLiteral("Deixando o código sem\npreencher, o sistema\natribui o próximo\nautomaticamente.")),
        edit(QStringLiteral("dbeNome"), QStringLiteral("NOME"), QStringLiteral("&Nome")),
    };
    d.columns = {gridColumn(QStringLiteral("CODIGO"), TfCadastro::CodeColor), gridColumn(QStringLiteral("NOME"))};
    d.activeControl = QStringLiteral("dbeCodigo");
    return d;
}

// The definition is moved into the base, and dbeCodigo and dbeNome are then found by name. A
// definition passed in here must therefore keep those two fields.
CodeAndNameRegister::CodeAndNameRegister(QWidget *parent, RegisterDefinition definition)
    : TfCadastro(parent, std::move(definition)),
      dbeCodigo(control<QLineEdit>(QStringLiteral("dbeCodigo"))),
      dbeNome(control<QLineEdit>(QStringLiteral("dbeNome")))
{
}
