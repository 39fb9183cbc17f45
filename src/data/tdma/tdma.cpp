/*
 * Implements the central data module. The constructor builds each table's design query and pairs
 * it, through montar, with a provider on sqlcPrincipal and a client dataset, recording the triple
 * in m_ligacoes. Three working sets join that list without a design query. Every later call that
 * takes a dataset finds its provider through that list and throws DataError for one not
 * registered. The rest are helpers over the one connection: free read-only queries, a row loop
 * that restores state, required-field checks, and server user management through fb::Services
 * built from the login values.
 */
#include "data/tdma/tdma.h"

#include "common/messages.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/fieldvalue.h"
#include "data/firebird/error.h"
#include "data/firebird/services.h"

#include <QScopeGuard>

using namespace velto;

// Set at the end of the constructor and cleared by the destructor only while it still points at
// that module, so destroying a second module leaves the live one in place.
TdmA *dmA = nullptr;

namespace {
QString nomeConjunto(const QString &tabela)   // "NOTA_ITEM" -> "NotaItem"
{
    QString nome;
    for (const QString &parte : tabela.split(QLatin1Char('_')))
        nome += parte.length() <= 2 ? parte : parte.left(1) + parte.mid(1).toLower();
    return nome;
}
} // namespace

// The providers take sqlcPrincipal, which is declared above them in the class and so is already
// constructed. The sqlds members are const and live as long as the module, which montar relies on
// when it keeps their addresses.
TdmA::TdmA(QObject *parent)
    : QObject(parent),
      sqldsPermissao(dm::tabelaPermissao()), sqldsPesquisa(dm::tabelaPesquisa()),
      sqldsAssunto(dm::tabelaSimples(QStringLiteral("ASSUNTO"))),
      sqldsAutor(dm::tabelaSimples(QStringLiteral("AUTOR"))),
      sqldsEditora(dm::tabelaSimples(QStringLiteral("EDITORA"))),
      sqldsGrupo(dm::tabelaSimples(QStringLiteral("GRUPO"))),
      sqldsHistorico(dm::tabelaSimples(QStringLiteral("HISTORICO"))),
      sqldsFornecedor(dm::tabelaPessoa(QStringLiteral("FORNECEDOR"))),
      sqldsCliente(dm::tabelaPessoa(QStringLiteral("CLIENTE"))),
      sqldsVendedor(dm::tabelaPessoa(QStringLiteral("VENDEDOR"))),
      sqldsProduto(dm::tabelaProduto()), sqldsEdicao(dm::tabelaEdicao()),
      sqldsNota(dm::tabelaNota()), sqldsCE(dm::tabelaCE()),
      sqldsNotaItem(dm::tabelaNotaItem()), sqldsCEItem(dm::tabelaCEItem()),
      sqldsMovimento(dm::tabelaMovimento()), sqldsEncomenda(dm::tabelaEncomenda()),
      dspPermissao(sqlcPrincipal), dspPesquisa(sqlcPrincipal),
      dspAssunto(sqlcPrincipal), dspAutor(sqlcPrincipal), dspEditora(sqlcPrincipal),
      dspGrupo(sqlcPrincipal), dspHistorico(sqlcPrincipal),
      dspFornecedor(sqlcPrincipal), dspCliente(sqlcPrincipal), dspVendedor(sqlcPrincipal),
      dspProduto(sqlcPrincipal), dspEdicao(sqlcPrincipal),
      dspNota(sqlcPrincipal), dspCE(sqlcPrincipal), dspNotaItem(sqlcPrincipal), dspCEItem(sqlcPrincipal),
      dspMovimento(sqlcPrincipal), dspEncomenda(sqlcPrincipal),
      dspGenerico(sqlcPrincipal, QStringLiteral("SELECT * FROM GENERICO WHERE ID = 0")),
      dspRelatorio(sqlcPrincipal), dspImportar(sqlcPrincipal),
      Lancamento(QDate::currentDate()), Recolhimento(QDate::currentDate())
{
    // Each table dataset gets its name, fields, SQL and update table here. ligacao and conjunto
    // search m_ligacoes in this order.
    montar(cdsPermissao, dspPermissao, sqldsPermissao);
    montar(cdsPesquisa, dspPesquisa, sqldsPesquisa);
    montar(cdsAssunto, dspAssunto, sqldsAssunto);
    montar(cdsAutor, dspAutor, sqldsAutor);
    montar(cdsEditora, dspEditora, sqldsEditora);
    montar(cdsGrupo, dspGrupo, sqldsGrupo);
    montar(cdsHistorico, dspHistorico, sqldsHistorico);
    montar(cdsFornecedor, dspFornecedor, sqldsFornecedor);
    montar(cdsCliente, dspCliente, sqldsCliente);
    montar(cdsVendedor, dspVendedor, sqldsVendedor);
    montar(cdsProduto, dspProduto, sqldsProduto);
    montar(cdsEdicao, dspEdicao, sqldsEdicao);
    montar(cdsNota, dspNota, sqldsNota);
    montar(cdsCE, dspCE, sqldsCE);
    montar(cdsNotaItem, dspNotaItem, sqldsNotaItem);
    montar(cdsCEItem, dspCEItem, sqldsCEItem);
    montar(cdsMovimento, dspMovimento, sqldsMovimento);
    montar(cdsEncomenda, dspEncomenda, sqldsEncomenda);

    // Working sets have no Tabela for nomeConjunto to derive a name from, so they are named by
    // hand; conjunto finds them by these names.
    cdsGenerico.setObjectName(QStringLiteral("cdsGenerico"));
    cdsRelatorio.setObjectName(QStringLiteral("cdsRelatorio"));
    cdsImportar.setObjectName(QStringLiteral("cdsImportar"));
    // a free query may have no key: its rows are found by every original value
    dspGenerico.setLocate(Provider::Locate::ByAllValues);
    dspRelatorio.setReadOnly(true);
    dspImportar.setReadOnly(true);
    // A null sqlds marks these three as working sets, which providerToOpen and abrirEmPartes strip
    // of fields before each open.
    m_ligacoes << Ligacao{&cdsGenerico, &dspGenerico, nullptr}
               << Ligacao{&cdsRelatorio, &dspRelatorio, nullptr}
               << Ligacao{&cdsImportar, &dspImportar, nullptr};

    // Runs only once every dataset has its fields and m_ligacoes is complete.
    montarRegras();
    dmA = this;
}

TdmA::~TdmA()
{
    if (dmA == this)
        dmA = nullptr;
}

// Keeps &sqlds in m_ligacoes, so sqlds must outlive the module. For example, nome "NOTA_ITEM"
// names the dataset "cdsNotaItem" and makes NOTA_ITEM the table the provider writes to.
void TdmA::montar(DataSet &cds, Provider &dsp, const dm::Tabela &sqlds)
{
    cds.setObjectName(QStringLiteral("cds") + nomeConjunto(sqlds.nome));
    dm::definirCampos(cds, sqlds.campos);
    dsp.setSql(sqlds.sql());
    dsp.setUpdateTable(sqlds.nome);
    m_ligacoes << Ligacao{&cds, &dsp, &sqlds};
}

// A linear search by address. A dataset that is not registered raises DataError naming it, so
// every method built on this throws rather than returning a bad provider.
const TdmA::Ligacao &TdmA::ligacao(const DataSet &cds) const
{
    for (const Ligacao &l : m_ligacoes)
        if (l.cds == &cds)
            return l;
    throw DataError(QStringLiteral("Conjunto de dados '%1' não pertence ao módulo de dados").arg(cds.name()));
}

Provider &TdmA::provedor(DataSet &cds)
{
    return *ligacao(cds).dsp;
}

// Case-insensitive, first match wins: "cdsnota" finds cdsNota. Unlike ligacao, a miss returns null
// instead of throwing.
DataSet *TdmA::conjunto(const QString &nome) const
{
    for (const Ligacao &l : m_ligacoes)
        if (l.cds->name().compare(nome, Qt::CaseInsensitive) == 0)
            return l.cds;
    return nullptr;
}

void TdmA::Abrir(DataSet &cds, fb::Transaction::Access acesso)
{
    providerToOpen(cds).open(cds, acesso);
}

void TdmA::Abrir(DataSet &cds, fb::Transaction &transacao)
{
    providerToOpen(cds).open(cds, transacao);
}

Provider &TdmA::providerToOpen(DataSet &cds)
{
    const Ligacao &l = ligacao(cds);
    // Without this, columns from the previous query would remain and fail to match the next
    // query's select list.
    if (!l.sqlds) {
        // a working set takes the columns of whatever query it is given
        cds.close();
        cds.clearFields();
    }
    return *l.dsp;
}

void TdmA::abrirEmPartes(DataSet &cds, std::unique_ptr<fb::Transaction> leitura)
{
    const Ligacao &l = ligacao(cds);
    if (!l.sqlds) {
        cds.close();
        cds.clearFields();
    }
    // The read transaction, null by default, is handed over to the provider.
    l.dsp->openInSlices(cds, std::move(leitura));
}

void TdmA::Aplicar(DataSet &cds, ApplyContext *contexto)
{
    ligacao(cds).dsp->apply(cds, contexto);
}

void TdmA::esperar(bool ativo) const
{
    if (cursorEspera)
        cursorEspera(ativo);
}

// ---- connection ----

std::shared_ptr<IndexStatisticsRequest> TdmA::refreshIndexStatisticsInBackground(const QStringList &tables)
{
    // Any other user gets null at once and the server is never contacted; the comparison is exact
    // and case-sensitive.
    if (Usuario != QLatin1String("SYSDBA"))
        return nullptr;
    return m_indexStatistics.request(sqlcPrincipal.params(), tables);
}

void TdmA::waitForIndexStatistics()
{
    m_indexStatistics.waitUntilIdle();
}

fb::ConnectionParams TdmA::parametrosConexao() const
{
    fb::ConnectionParams p;
    // "srv/3050" gives server "srv" and port 3050. Without a slash, the port keeps the value
    // ConnectionParams starts with. "srv/abc" gives port 0, because toInt fails.
    const qsizetype barra = Servidor.indexOf(QLatin1Char('/'));
    p.server = barra < 0 ? Servidor : Servidor.left(barra);
    if (barra >= 0)
        p.port = Servidor.mid(barra + 1).toInt();
    p.database = BancoDados;
    p.user = Usuario;
    p.password = Senha;
    return p;
}

void TdmA::Conectar()
{
    // Detaching first lets Conectar run again after the login values change; the new parameters
    // take effect only at attach.
    sqlcPrincipal.detach();
    sqlcPrincipal.setParams(parametrosConexao());
    sqlcPrincipal.attach();
}

// ---- query operations ----

namespace {
Provider readOnlyQuery(fb::Connection &connection, const QString &sql, const QVariantList &values)
{
    // The provider is a temporary, built per call and dropped after its single open.
    Provider provider(connection, sql);
    provider.setReadOnly(true);
    provider.setParamValues(values);
    return provider;
}
} // namespace

std::unique_ptr<DataSet> TdmA::Pesquisar(const QString &SQL, const QVariantList &Parametro)
{
    // Each call builds a new dataset, and the caller owns it.
    auto resultado = std::make_unique<DataSet>();
    readOnlyQuery(sqlcPrincipal, SQL, Parametro).open(*resultado);
    return resultado;
}

std::unique_ptr<DataSet> TdmA::Pesquisar(const QString &SQL, const QVariantList &Parametro, fb::Transaction &transacao)
{
    auto resultado = std::make_unique<DataSet>();
    readOnlyQuery(sqlcPrincipal, SQL, Parametro).open(*resultado, transacao);
    return resultado;
}

void TdmA::Contar(const QString &Select)
{
    const auto resultado = Pesquisar(Select);
    // An empty result or one with no columns shows 0; otherwise the first column of the first row
    // is shown, so Select is expected to begin with a count.
    const qint64 total = resultado->isEmpty() || resultado->fieldCount() == 0 ? 0 : resultado->field(0).asInteger();
    messages().information(QStringLiteral("Total Registro"), QString::number(total));
}

void TdmA::Pesquisa(const QString &Janela, QList<PesquisaSalva> &Lista)
{
    esperar(true);
    // The guard hides the cursor again even when the query throws.
    const auto restaurar = qScopeGuard([this] { esperar(false); });
    const auto resultado = Pesquisar(
        QStringLiteral("SELECT ID, NOME FROM PESQUISA WHERE JANELA = :JANELA ORDER BY NOME"), {Janela});
    // cleared also when none comes back, so a deleted last search is no longer offered
    Lista.clear();
    // The fields are found once before the loop; their values follow the current row as the cursor
    // moves.
    Field &id = resultado->fieldByName(QStringLiteral("ID"));
    Field &nome = resultado->fieldByName(QStringLiteral("NOME"));
    for (resultado->first(); !resultado->eof(); resultado->next())
        Lista << PesquisaSalva{nome.asString(), int(id.asInteger())};
}

void TdmA::ForEach(DataSet &cds, const std::function<void()> &Proc)
{
    // The index name and the index field names are both saved, because only one of them is set and
    // restaurarOrdem puts back whichever was in use.
    const QString indice = cds.indexName();
    const QString camposIndice = cds.indexFieldNames();
    const Field *id = cds.findField(QStringLiteral("ID"));
    const QVariant idAtual = id ? id->value() : QVariant();
    const Bookmark atual = cds.bookmark();
    const auto restaurarOrdem = [&] {
        if (!indice.isEmpty())
            cds.setIndexName(indice);
        else
            cds.setIndexFieldNames(camposIndice);
    };

    cds.disableControls();
    esperar(true);
    // Declared after disableControls, so the controls are re-enabled on every exit, including the
    // rethrow below.
    const auto liberar = qScopeGuard([&] {
        esperar(false);
        cds.enableControls();
    });
    try {
        cds.setIndexName(QString());   // the natural order
        for (cds.first(); !cds.eof(); cds.next())
            Proc();
    } catch (...) {
        // Proc's failure goes to the caller and nothing here may raise on its way: the row
        // Proc left in edit is given up, so the re-sort has nothing to post.
        try {
            if (cds.isEditing())
                cds.cancel();
            restaurarOrdem();
        } catch (...) {
            // left in the natural order; the failure being thrown says more
        }
        throw;
    }
    restaurarOrdem();
    // The row is found again by its ID value where it has one, because re-sorting can move
    // bookmarks. The bookmark is used only if still valid; otherwise the cursor stays where the
    // re-sort left it. On failure nothing is repositioned.
    if (id && !idAtual.isNull())
        cds.locate(QStringLiteral("ID"), {idAtual});
    else if (cds.bookmarkValid(atual))
        cds.gotoBookmark(atual);
}

int TdmA::ConexaoAtiva()
{
    const fb::QueryResult r =
        sqlcPrincipal.query(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"));
    // An empty result counts as 0 attachments.
    return r.rows.isEmpty() ? 0 : r.rows.first().first().toInt();
}

// A field a post needs a value of: a calculated one is never given one.
static bool mustBeFilled(const Field &f)
{
    return f.isRequired() && !f.isCalculated();
}

// A value a field that must be filled was left without: null, or an empty text.
static inline bool leftEmpty(const Field &f, const QVariant &v)
{
    const int type = heldTypeId(v);
    // A null value counts as empty for every field type. A non-text field with any value, such as
    // 0 in a number, counts as filled.
    if (type == QMetaType::UnknownType)
        return true;
    if (!isTextType(f.type()))
        return false;
    // a field's text is held as a QString: read in place, not copied
    return type == QMetaType::QString ? static_cast<const QString *>(v.constData())->isEmpty() : v.toString().isEmpty();
}

static DataError requiredFieldError(const Field &f)
{
    return DataError(QStringLiteral("O campo '%1' deve ter um valor").arg(f.displayLabel()));
}

void TdmA::ValidarCampos(DataSet &DataSet)
{
    // Fields are checked in order, and the first one left empty stops the loop: its control gets
    // focus before the error is raised.
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        Field &f = DataSet.field(i);
        // read in place: a post checks every required field of every row
        if (mustBeFilled(f) && DataSet.withFieldValue(i, [&f](const QVariant &v) { return leftEmpty(f, v); })) {
            f.focusControl();
            throw requiredFieldError(f);
        }
    }
}

std::vector<const Field *> TdmA::requiredFields(const DataSet &dataSet)
{
    // These pointers point into dataSet's fields and hold only while those fields are not cleared
    // or redefined.
    std::vector<const Field *> required;
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const Field &f = dataSet.field(i);
        if (mustBeFilled(f))
            required.push_back(&f);
    }
    return required;
}

void TdmA::requireFilled(std::span<const Field *const> required, const std::vector<QVariant> &row)
{
    for (const Field *f : required) {
        // row is indexed by field index, so it must have an entry for every field in required.
        if (leftEmpty(*f, row[std::size_t(f->index())]))
            throw requiredFieldError(*f);
    }
}

// ---- server users ----

void TdmA::PesquisarUsuario(QStringList &Lista)
{
    // The list is fetched before Lista is cleared, so a failing call leaves the caller's list
    // untouched.
    const QStringList usuarios = fb::Services(parametrosConexao()).users();
    Lista.clear();
    Lista << usuarios;
}

void TdmA::UsuarioInserir(const QString &sUsuario, const QString &sSenha)
{
    // Each call opens its own services connection with the current login values.
    fb::Services(parametrosConexao()).addUser(sUsuario, sSenha);
}

void TdmA::UsuarioAlterarSenha(const QString &sUsuario, const QString &sSenha)
{
    fb::Services(parametrosConexao()).changePassword(sUsuario, sSenha);
    // One's own new password is the one every later service connection and reconnection uses.
    if (sUsuario.compare(Usuario, Qt::CaseInsensitive) == 0) {
        Senha = sSenha;
        fb::ConnectionParams p = sqlcPrincipal.params();
        p.password = sSenha;
        sqlcPrincipal.setParams(p);
    }
}

void TdmA::UsuarioDeletar(const QString &sUsuario)
{
    fb::Services(parametrosConexao()).deleteUser(sUsuario);
}
