#include "registers/tfassunto.h"

#include "data/tdma/tdma.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/ilvelto.h"

#include <QLineEdit>

QPointer<TfAssunto> fAssunto;

namespace {
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);
} // namespace

TfAssunto::TfAssunto(QWidget *parent)
    : TfCadastro(parent)
{
    setWindowTitle(QStringLiteral("Assunto"));
    setWindowIcon(ilVelto(11));
    Tabela = QStringLiteral("ASSUNTO");
    Janela = QStringLiteral("Assunto");
    const QString campos = QStringLiteral("SELECT ID, CODIGO, NOME ");
    SelectNenhum = campos + QStringLiteral("FROM ASSUNTO WHERE ID = 0");
    SelectPesquisa = campos + QStringLiteral("FROM ASSUNTO WHERE CODIGO = :CODIGO");
    SelectTodos = campos + QStringLiteral("FROM ASSUNTO ");

    setDataSet(dmA->cdsAssunto);
    dbeCodigo = adicionarCampo(QStringLiteral("dbeCodigo"), QStringLiteral("&Código"), QStringLiteral("CODIGO"));
    dbeCodigo->setStyleSheet(QStringLiteral("background-color: %1").arg(MoneyGreen.name()));
    dbeCodigo->setToolTip(QStringLiteral(
        "Deixando o código sem\npreencher, o sistema\natribui o próximo\nautomaticamente."));
    dbeNome = adicionarCampo(QStringLiteral("dbeNome"), QStringLiteral("&Nome"), QStringLiteral("NOME"));
    dbgCadastro->setColumns({{QStringLiteral("CODIGO"), {}, 0, false, MoneyGreen},
                             {QStringLiteral("NOME"), {}, 0, false, {}}});
    setFocusProxy(dbeCodigo);
}
