/*
 * ItemBatch copies the data module's remembered header keys, item number, register keys, codes and
 * names, dates and discount when it is made, and marks the module as inside a batch. When it is
 * destroyed it clears that mark and puts every copied value back, unless m_keep was set, so the
 * posts of an import leave the module as it was before.
 */
#include "data/tdma/tdma.h"

using namespace velto;

// What an import of invoice or return-call items needs of the data module: items posted now
// and written together.

struct TdmA::ItemBatch::Values
{
    // Each member mirrors a module value of the same name, and the constructor fills them in
    // declaration order.
    int NotaID, NotaCodigo, NotaCodigof, CEID, CECodigo, CECodigof, Item;
    int FornecedorID, FornecedorCodigo, FornecedorCodigof;
    QString FornecedorNome;
    int EditoraID, EditoraCodigo;
    QString EditoraNome;
    int AutorID, AutorCodigo;
    QString AutorNome;
    int AssuntoID, AssuntoCodigo;
    QString AssuntoNome;
    int GrupoID, GrupoCodigo;
    QString GrupoNome;
    QDate Lancamento, Recolhimento;
    Money Desconto;
};

// The snapshot must be taken before the first post, because every item's after-post overwrites
// these values.
TdmA::ItemBatch::ItemBatch(TdmA &dm)
    : m_dm(dm),
      m_before(new Values{dm.NotaID, dm.NotaCodigo, dm.NotaCodigof, dm.CEID, dm.CECodigo, dm.CECodigof, dm.Item, dm.FornecedorID, dm.FornecedorCodigo,
                          dm.FornecedorCodigof, dm.FornecedorNome, dm.EditoraID, dm.EditoraCodigo, dm.EditoraNome,
                          dm.AutorID, dm.AutorCodigo, dm.AutorNome, dm.AssuntoID, dm.AssuntoCodigo, dm.AssuntoNome,
                          dm.GrupoID, dm.GrupoCodigo, dm.GrupoNome, dm.Lancamento, dm.Recolhimento, dm.Desconto})
{
    // While set, the item after-post rules remember the row but do not apply it on their own.
    m_dm.m_inItemBatch = true;
}

TdmA::ItemBatch::~ItemBatch()
{
    // The flag is cleared before the early return, so it is off whether or not the values are
    // restored.
    m_dm.m_inItemBatch = false;
    if (m_keep)
        return;
    const Values &v = *m_before;
    m_dm.NotaID = v.NotaID;
    m_dm.NotaCodigo = v.NotaCodigo;
    m_dm.NotaCodigof = v.NotaCodigof;
    m_dm.CEID = v.CEID;
    m_dm.CECodigo = v.CECodigo;
    m_dm.CECodigof = v.CECodigof;
    m_dm.Item = v.Item;
    m_dm.FornecedorID = v.FornecedorID;
    m_dm.FornecedorCodigo = v.FornecedorCodigo;
    m_dm.FornecedorCodigof = v.FornecedorCodigof;
    m_dm.FornecedorNome = v.FornecedorNome;
    m_dm.EditoraID = v.EditoraID;
    m_dm.EditoraCodigo = v.EditoraCodigo;
    m_dm.EditoraNome = v.EditoraNome;
    m_dm.AutorID = v.AutorID;
    m_dm.AutorCodigo = v.AutorCodigo;
    m_dm.AutorNome = v.AutorNome;
    m_dm.AssuntoID = v.AssuntoID;
    m_dm.AssuntoCodigo = v.AssuntoCodigo;
    m_dm.AssuntoNome = v.AssuntoNome;
    m_dm.GrupoID = v.GrupoID;
    m_dm.GrupoCodigo = v.GrupoCodigo;
    m_dm.GrupoNome = v.GrupoNome;
    m_dm.Lancamento = v.Lancamento;
    m_dm.Recolhimento = v.Recolhimento;
    m_dm.Desconto = v.Desconto;
}
