/*
 * Wires the product and edition datasets: montarConsultas installs the Shift guard on deletes, the
 * retry of database-given CODIGO numbers, and one LookupBinding per register reference, then binds
 * each one to its typed columns. The bindings are kept in m_consultas. consultas answers which
 * references a dataset has, and consultar routes a typed text to the binding that owns the typed
 * column. The published SetText handlers only choose the LookupBy mode for their column and go
 * through consultar.
 */
#include "data/tdma/tdma.h"

#include "data/dataset/dataerror.h"

#include <QGuiApplication>

using namespace velto;

// The rules of the product and edition registers: the typed lookups of their references and
// the guards that let their rows go only with Shift held.

namespace {

// A column absent from the row gives an invalid QVariant, which reads as an empty string.
QString texto(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QLatin1String(coluna)).toString();
}

// Stored in teclasModificadoras so exigirShift reads the modifier state at the moment of the
// delete; an application without a GUI instance yields no modifiers, so every guarded delete is
// refused there.
Qt::KeyboardModifiers teclado()
{
    // a program without a window system holds no key
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::queryKeyboardModifiers()
               : Qt::NoModifier;
}

} // namespace

// Names the four edition columns and passes the product's barcode, ISBN and price to the templated
// completarEdicao through an EditedRow, so they are read from and written into the dataset's
// current edit row.
void velto::completarEdicao(DataSet &edicao, const QVariantMap &produto)
{
    const auto coluna = [&edicao](const char *nome) -> Field & { return edicao.fieldByName(QLatin1String(nome)); };
    completarEdicao(EditedRow{}, {coluna("CODIGO_BARRAS"), coluna("EDICAO_CAPA"), coluna("ISBN"), coluna("PRECO")},
                    produto.value(QStringLiteral("CODIGO_BARRAS")), produto.value(QStringLiteral("ISBN")),
                    produto.value(QStringLiteral("PRECO")));
}

void TdmA::montarConsultas()
{
    // Must be set before any delete runs: exigirShift treats a null pointer as no key held.
    teclasModificadoras = &teclado;
    // Deletes from both registers go through exigirShift, which throws to cancel the delete.
    cdsProduto.beforeDelete = [this](DataSet &ds) { cdsProdutoBeforeDelete(ds); };
    cdsEdicao.beforeDelete = [this](DataSet &ds) { cdsEdicaoBeforeDelete(ds); };
    // the code the database gives a new product or edition, taken meanwhile by another
    // workstation, is given again
    dspProduto.setNumberFromDatabase(QStringLiteral("CODIGO"), QStringLiteral("UK_PRODUTO_CODIGO"));
    dspEdicao.setNumberFromDatabase(QStringLiteral("CODIGO"), QStringLiteral("UK_EDICAO_CODIGO"));

    LookupBinding fornecedor;
    fornecedor.table = QStringLiteral("FORNECEDOR");
    fornecedor.ownNumber = true;
    fornecedor.extra = {QStringLiteral("DESCONTO"), QStringLiteral("ATIVO")};
    fornecedor.source = &cdsFornecedor;
    // A supplier with ATIVO = 'N' is refused before anything is written, so the product keeps its
    // previous supplier.
    fornecedor.accept = [](const QVariantMap &linha) {
        if (texto(linha, "ATIVO") == QLatin1String("N"))
            throw DataError(QStringLiteral("Fornecedor desativado"));
    };
    // After the hit is written, the supplier's DESCONTO is copied into the product row.
    fornecedor.complete = [](DataSet &produto, const QVariantMap &linha) {
        produto.fieldByName(QStringLiteral("DESCONTO")).setValue(linha.value(QStringLiteral("DESCONTO")));
    };
    // Each Consulta pairs the dataset holding the reference with its binding; consultar and
    // consultas search this list in order.
    m_consultas << Consulta{&cdsProduto, fornecedor};

    const QList<QPair<QString, DataSet *>> simples{{QStringLiteral("EDITORA"), &cdsEditora},
                                                  {QStringLiteral("AUTOR"), &cdsAutor},
                                                  {QStringLiteral("ASSUNTO"), &cdsAssunto},
                                                  {QStringLiteral("GRUPO"), &cdsGrupo}};
    // The four plain registers set only table and source: no own number, extra columns or hooks,
    // and their prefix is the table name (EDITORA_CODIGO, AUTOR_NOME...).
    for (const auto &[tabela, registro] : simples) {
        LookupBinding b;
        b.table = tabela;
        b.source = registro;
        m_consultas << Consulta{&cdsProduto, b};
    }

    // An edition's product is chosen while the edition is new; afterwards typing changes nothing.
    LookupBinding produto;
    produto.table = QStringLiteral("PRODUTO");
    produto.ownNumber = true;
    produto.extra = {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("ISBN"), QStringLiteral("PRECO")};
    produto.source = &cdsProduto;
    produto.enabled = [](const DataSet &edicao) { return edicao.state() == DataSetState::Insert; };
    produto.complete = [](DataSet &edicao, const QVariantMap &linha) { completarEdicao(edicao, linha); };
    m_consultas << Consulta{&cdsEdicao, produto};

    // Binding runs only once the list is complete; each setText handler copies its binding and is
    // given this as the module.
    for (const Consulta &c : std::as_const(m_consultas))
        LigarConsultaRegistro(*c.cds, c.referencia, this);
}

// Returns copies of the bindings registered for that exact dataset object, in registration order;
// a dataset with none gives an empty list.
QList<LookupBinding> TdmA::consultas(const DataSet &cds) const
{
    QList<LookupBinding> lista;
    for (const Consulta &c : m_consultas)
        if (c.cds == &cds)
            lista << c.referencia;
    return lista;
}

// Whether `coluna` is one of the typed columns of `b` (its typedColumns()), told without
// building their names: an import looks registers up for every row.
static bool colunaDigitada(const LookupBinding &b, const QString &coluna)
{
    const QString &base = b.prefix.isEmpty() ? b.table : b.prefix;
    // With base FORNECEDOR, "FORNECEDOR_CODIGOF" passes this test, and its suffix then matches
    // only because ownNumber is set; "FORNECEDORX" fails at the underscore check.
    if (coluna.size() <= base.size() || !coluna.startsWith(base) || coluna[base.size()] != QLatin1Char('_'))
        return false;
    const QStringView sufixo = QStringView(coluna).mid(base.size() + 1);
    return sufixo == QLatin1String("CODIGO") || sufixo == QLatin1String("NOME")
           || (b.ownNumber && sufixo == QLatin1String("CODIGOF"));
}

void TdmA::consultar(Field &Sender, const QString &Text, LookupBy by, RememberedLookups *remembered)
{
    // The first binding on the sender's dataset that owns the column answers; a column that no
    // binding owns raises an error.
    for (const Consulta &c : std::as_const(m_consultas))
        if (c.cds == Sender.dataSet() && colunaDigitada(c.referencia, Sender.name())) {
            consultarReferencia(*this, *c.cds, c.referencia, by, Text, remembered);
            return;
        }
    throw DataError(QStringLiteral("Campo '%1' não tem consulta").arg(Sender.name()));
}

// Read when the delete happens, so a delete-all stops at its first row once Shift is let go.
void TdmA::exigirShift() const
{
    const Qt::KeyboardModifiers teclas = teclasModificadoras ? teclasModificadoras() : Qt::NoModifier;
    if (!teclas.testFlag(Qt::ShiftModifier))
        throw DataError(QStringLiteral("Não permite deletar"));
}

void TdmA::cdsProdutoBeforeDelete(DataSet &)
{
    exigirShift();
}

void TdmA::cdsEdicaoBeforeDelete(DataSet &)
{
    exigirShift();
}

// ---- the published lookup handlers ----

void TdmA::cdsProdutoFORNECEDOR_CODIGOSetText(Field &Sender, const QString &Text)
{
    // Each handler only fixes the lookup mode; the column name picks the binding inside consultar,
    // and no remembered cache is passed.
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsProdutoFORNECEDOR_CODIGOFSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::OwnNumber);
}

void TdmA::cdsProdutoFORNECEDOR_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsProdutoEDITORA_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsProdutoEDITORA_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsProdutoAUTOR_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsProdutoAUTOR_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsProdutoASSUNTO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsProdutoASSUNTO_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsProdutoGRUPO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsProdutoGRUPO_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}

void TdmA::cdsEdicaoPRODUTO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Code);
}

void TdmA::cdsEdicaoPRODUTO_CODIGOFSetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::OwnNumber);
}

void TdmA::cdsEdicaoPRODUTO_NOMESetText(Field &Sender, const QString &Text)
{
    consultar(Sender, Text, LookupBy::Name);
}
