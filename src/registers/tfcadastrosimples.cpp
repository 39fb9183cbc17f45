/*
 * Builds the shared form for code-and-name registers. The constructor sets the title, icon and
 * three SELECT texts from tabela and extra, then binds cds. It then adds the code and name editors
 * and gives the grid its default columns.
 */
#include "registers/tfcadastrosimples.h"

#include "framework/grid/tmdbgrid.h"
#include "framework/ilvelto.h"

#include <QLineEdit>

namespace {
// Marks the code, both as the code editor's background and as the CODIGO grid column's color.
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);
} // namespace

TfCadastroSimples::TfCadastroSimples(QWidget *parent, const QString &tabela, const QString &janela, int icone,
                                     velto::DataSet &cds, const QString &extra)
    : TfCadastro(parent)
{
    setWindowTitle(janela);
    setWindowIcon(ilVelto(icone));
    Tabela = tabela;
    Janela = janela;
    const QString campos = QStringLiteral("SELECT ID, CODIGO, NOME%1 ").arg(extra);
    // With tabela "GRUPO" and no extra, this is "SELECT ID, CODIGO, NOME FROM GRUPO WHERE ID = 0".
    // SelectTodos keeps a trailing space so further text can follow the table name.
    SelectNenhum = campos + QStringLiteral("FROM %1 WHERE ID = 0").arg(tabela);
    SelectPesquisa = campos + QStringLiteral("FROM %1 WHERE CODIGO = :CODIGO").arg(tabela);
    SelectTodos = campos + QStringLiteral("FROM %1 ").arg(tabela);

    setDataSet(cds);
    dbeCodigo = adicionarCampo(QStringLiteral("dbeCodigo"), QStringLiteral("&Código"), QStringLiteral("CODIGO"));
    dbeCodigo->setStyleSheet(QStringLiteral("background-color: %1").arg(MoneyGreen.name()));
    dbeCodigo->setToolTip(QStringLiteral(
        "Deixando o código sem\npreencher, o sistema\natribui o próximo\nautomaticamente."));
    dbeNome = adicionarCampo(QStringLiteral("dbeNome"), QStringLiteral("&Nome"), QStringLiteral("NOME"));
    // Called here without extra, so the grid starts with CODIGO and NOME only.
    definirColunas();
    setFocusProxy(dbeCodigo);
}

void TfCadastroSimples::definirColunas(const QList<velto::GridColumn> &extra)
{
    // Only CODIGO takes the green color; NOME keeps the default. Neither column is read-only.
    dbgCadastro->setColumns(QList<velto::GridColumn>{{QStringLiteral("CODIGO"), {}, 0, false, MoneyGreen},
                                                     {QStringLiteral("NOME"), {}, 0, false, {}}}
                            + extra);
}
