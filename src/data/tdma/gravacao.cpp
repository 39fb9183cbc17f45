#include "data/tdma/tdma.h"

#include "data/dataset/dataerror.h"
#include "data/firebird/generators.h"

using namespace velto;

// A new row takes its key from the generator named after its dataset (cdsNota: SEQ_NOTA), so
// rows added at the same time on several workstations never share one. A post that fails and
// is tried again takes another value.
void TdmA::cdsFornecedorBeforePost(DataSet &DataSet)
{
    if (DataSet.state() == DataSetState::Insert)
        DataSet.field(0).setValue(novaChave(DataSet, 1));
    ValidarCampos(DataSet);
}

void TdmA::reservarChaves(const DataSet &cds, int quantidade)
{
    // only the tables whose new rows take their key in the shared handler
    if (quantidade <= 0 || &cds == &cdsNotaItem || &cds == &cdsCEItem)
        return;
    for (const Ligacao &l : std::as_const(m_ligacoes))
        if (l.cds == &cds && l.sqlds)
            novaChave(cds, quantidade);
}

// The next key of the dataset's generator: one reserved before, or a block of `quantidade`
// taken now (GEN_ID moves the generator at once, so no other workstation gets them), of which
// the first is used when the block is a single key.
qint64 TdmA::novaChave(const DataSet &cds, int quantidade)
{
    QString nome = cds.name();
    nome.replace(nome.indexOf(QLatin1String("cds")), 3, QStringLiteral("SEQ_"));
    nome = nome.toUpper();
    Gerador &g = m_geradores[nome];
    if (g.conexao != sqlcPrincipal.generation())
        g = Gerador();   // another attachment, maybe another database
    if (quantidade == 1 && g.proxima <= g.ultima)
        return g.proxima++;
    const qint64 primeira = fb::takeValues(sqlcPrincipal, nome, quantidade);
    g.conexao = sqlcPrincipal.generation();
    if (quantidade == 1)
        return primeira;
    g.proxima = primeira;
    g.ultima = primeira + quantidade - 1;
    return 0;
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
