#include "data/tdma/tdma.h"

#include "data/dataset/dataerror.h"

using namespace velto;

// A new row takes its key from the generator named after its dataset (cdsNota: SEQ_NOTA), so
// rows added at the same time on several workstations never share one. A post that fails and
// is tried again takes another value.
void TdmA::cdsFornecedorBeforePost(DataSet &DataSet)
{
    if (DataSet.state() == DataSetState::Insert) {
        QString gerador = DataSet.name();
        gerador.replace(gerador.indexOf(QLatin1String("cds")), 3, QStringLiteral("SEQ_"));
        const auto valor = Pesquisar(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(gerador.toUpper()));
        DataSet.field(0).setValue(valor->field(0).value());
    }
    ValidarCampos(DataSet);
}

// A row the server refused: its change stays pending (the provider rolled everything back) and
// the message says in Portuguese which constraint refused it, the server's text below.
void TdmA::cdsFornecedorReconcileError(const UpdateRecord &Registro, const QString &Mensagem)
{
    if (Mensagem.contains(QLatin1String("PK_")) || Mensagem.contains(QLatin1String("UK_")))
        throw DataError(QStringLiteral("Registro com este código já existe.\n\n") + Mensagem);
    if (Mensagem.contains(QLatin1String("FK_"))) {
        if (Registro.kind() == ChangeKind::Delete)
            throw DataError(QStringLiteral("Existe outra tabela fazendo referência a este registro.\n\n") + Mensagem);
        throw DataError(QStringLiteral("Registro referênciado não esta cadastrado.\n\n") + Mensagem);
    }
    throw DataError(Mensagem);
}
