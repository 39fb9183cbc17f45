#pragma once

#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/sessao/indexstatistics.h"
#include "data/tdma/calculos.h"
#include "data/tdma/consulta.h"
#include "data/tdma/tabelas.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velto {
struct InvoiceItemFields;
struct ItemProduct;
}

// A saved search of a window as the search list shows it: its name, with its key attached.
struct PesquisaSalva
{
    QString nome;
    int id = 0;
};

// The central data module: the one way the windows reach the database. It owns the connection,
// one client dataset, provider and design query per table (cdsNota, dspNota, sqldsNota; none for
// CONFIGURAR), the working sets, the login values and the settings, and the handlers that give
// every dataset the same behaviour. No widgets: boxes go through the message facade, the wait
// cursor through cursorEspera.
class TdmA : public QObject
{
    Q_OBJECT

public:
    explicit TdmA(QObject *parent = nullptr);
    ~TdmA() override;

    // ---- login (set once by the login) ----
    QString Servidor;      // as typed: name or address, optionally "/port"
    QString BancoDados;    // alias or path on the server
    QString Usuario;       // upper case
    QString Senha;
    int VendedorID = 0;    // the seller whose NOME is Usuario

    // ---- settings of the CONFIGURAR row (loaded at start, written by the settings window) ----
    QString NomeBanca;
    QString Email;
    QString ServidorSMTP;
    QString ServidorSMTPLogin;
    QString ServidorSMTPSenha;   // empty when this workstation cannot open the stored one
    QString Porta;          // text; senders take 587 when it is not a number
    QString SSL;            // empty: no TLS
    QString PastaNota;
    QString PastaCE;
    QString PastaDocumentos;
    QString PastaCapa;
    bool FecharNota = false;
    bool FecharCE = false;
    bool Expurgo = false;
    int VersaoBancoDados = 0;

    // The shop's key file, which opens the stored SMTP password (set by the start).
    QString ArquivoChave;

    // ---- report options and font (main window), saved search last edited, last item ----
    QString FonteNome;
    int FonteTamanho = 0;
    bool LinhaSeparadora = false;
    bool ConfigurarImpressao = false;
    bool RetornarJanelaAnterior = false;
    QString NomePesquisa;
    int Item = 0;

    // Shows (true) and hides (false) the SQL-wait cursor around the longer operations; the
    // program sets it, the data layer has no widgets. Nothing happens while it is empty.
    std::function<void(bool)> cursorEspera;

    // ---- the connection ----
    velto::fb::Connection sqlcPrincipal;
    // Server ("name" or "name/port"), database, user and password of the login.
    velto::fb::ConnectionParams parametrosConexao() const;
    void Conectar();   // attaches sqlcPrincipal with the login values
    // New index statistics for `tables` (every table of the database's own when empty) of the
    // database sqlcPrincipal is on, added to the session's refresh, when the user is SYSDBA (the
    // server refuses anybody else; null otherwise); returns at once. The refresh stops when the
    // module goes.
    std::shared_ptr<velto::IndexStatisticsRequest> refreshIndexStatisticsInBackground(const QStringList &tables = {});
    void waitForIndexStatistics();   // until the refresh has nothing left (benchmarks, tests)
    // The session's one refresh of index statistics, for the commands that wait for theirs.
    velto::IndexStatisticsRefresher &indexStatistics() { return m_indexStatistics; }

    // ---- query operations ----
    // Every row of one statement in a temporary dataset of the caller's; the values fill the
    // statement's distinct parameters in order of first appearance.
    std::unique_ptr<velto::DataSet> Pesquisar(const QString &SQL, const QVariantList &Parametro = {});
    // The same inside the caller's transaction, which stays open.
    std::unique_ptr<velto::DataSet> Pesquisar(const QString &SQL, const QVariantList &Parametro,
                                              velto::fb::Transaction &transacao);
    void Contar(const QString &Select);                                // box "Total Registro"
    void Pesquisa(const QString &Janela, QList<PesquisaSalva> &Lista);    // saved searches of a window
    // Proc on every row in the natural order, then the order, the controls and the current
    // row back. When Proc fails, the row it left in edit is cancelled and its failure goes on.
    void ForEach(velto::DataSet &cds, const std::function<void()> &Proc);
    int ConexaoAtiva();                                                // user attachments, this one included
    void ValidarCampos(velto::DataSet &DataSet);
    // The fields of `dataSet` that check looks at; then the check on a row of it filled outside
    // it (by field index).
    static std::vector<const velto::Field *> requiredFields(const velto::DataSet &dataSet);
    static void requireFilled(std::span<const velto::Field *const> required, const std::vector<QVariant> &row);

    // ---- start and rights (data/tdma/sessao.cpp) ----
    // The login: keeps the values (user upper-cased), connects and finds the user's seller.
    // Any failure is raised with its Portuguese text and leaves the connection detached.
    void Entrar(const QString &servidor, const QString &bancoDados, const QString &usuario,
                const QString &senha);
    // Loads the CONFIGURAR row into the settings fields (a missing row: empty texts, false
    // flags, version 0); returns the hint switch DICAS, which belongs to the application.
    bool LerConfiguracao();
    // Before a send that logs in: throws velto::Error saying why, when the stored SMTP
    // password could not be opened on this workstation (no key file, or another key).
    void VerificarSenhaSMTP() const;
    // The stored form of a new SMTP password, under the shop's key; the key file is created
    // the first time. Throws velto::Error when the key file cannot be read or created.
    QString CifrarSenhaSMTP(const QString &Senha) const;
    // A new SMTP password the settings stored: this workstation uses it from now on.
    void SenhaSMTPGravada(const QString &Senha);
    // Disables for good every action of `Form` whose code the logged user is denied; SYSDBA is
    // exempt. Rights that cannot be read deny every coded action, and the failure goes on.
    void ConfigurarPermissao(QObject *Form);

    // ---- the server's users (permissions window), as the logged user ----
    void PesquisarUsuario(QStringList &Lista);
    void UsuarioInserir(const QString &sUsuario, const QString &sSenha);
    // Changing the logged user's own password also changes Senha and the connection's.
    void UsuarioAlterarSenha(const QString &sUsuario, const QString &sSenha);
    void UsuarioDeletar(const QString &sUsuario);

    // ---- a dataset and its provider ----
    // The provider of one of the module's datasets (dspNota for cdsNota).
    velto::Provider &provedor(velto::DataSet &cds);
    // The dataset called so ("cdsNota"); null when there is none.
    velto::DataSet *conjunto(const QString &nome) const;
    // Runs the provider's query into the dataset. The working sets without fields of their own
    // take the columns of each new query. A register's search reads in a read-only
    // transaction, so a saved search can only read whoever wrote it.
    void Abrir(velto::DataSet &cds,
               velto::fb::Transaction::Access acesso = velto::fb::Transaction::Access::ReadOnly);
    // The same inside the caller's transaction (a unit of work, when the query may write).
    void Abrir(velto::DataSet &cds, velto::fb::Transaction &transacao);
    // The same, read-only, showing the first rows at once and reading the rest between turns
    // of the event loop: a register's search of many rows never freezes the window.
    void abrirEmPartes(velto::DataSet &cds, std::unique_ptr<velto::fb::Transaction> leitura = nullptr);
    // Writes the pending changes; a refused row raises its Portuguese message and every change
    // stays pending. `contexto` goes to the provider's before-update hook for this apply alone.
    void Aplicar(velto::DataSet &cds, velto::ApplyContext *contexto = nullptr);

    // ---- shared handlers ----
    void cdsFornecedorBeforePost(velto::DataSet &DataSet);
    // Takes `quantidade` keys of the dataset's generator in one round trip for rows about to
    // be added together (an import); new rows take them before asking the generator again.
    void reservarChaves(const velto::DataSet &cds, int quantidade);
    [[noreturn]] static void cdsFornecedorReconcileError(const velto::UpdateRecord &Registro, const QString &Mensagem);
    static void cdsFornecedorATIVOSetText(velto::Field &Sender, const QString &Text);
    static void cdsHistoricoCREDITO_DEBITOSetText(velto::Field &Sender, const QString &Text);
    static QString cdsFornecedorTIPO_ARQUIVOGetText(const velto::Field &Sender, bool DisplayText);
    static void cdsFornecedorTIPO_ARQUIVOSetText(velto::Field &Sender, const QString &Text);
    static QString cdsFornecedorCNPJGetText(const velto::Field &Sender, bool DisplayText);
    static void cdsFornecedorCNPJSetText(velto::Field &Sender, const QString &Text);
    static QString cdsFornecedorFONE1GetText(const velto::Field &Sender, bool DisplayText);
    static void cdsFornecedorFONE1SetText(velto::Field &Sender, const QString &Text);
    static QString cdsEdicaoTIPO_RECOLHIMENTOGetText(const velto::Field &Sender, bool DisplayText);
    static void cdsEdicaoTIPO_RECOLHIMENTOSetText(velto::Field &Sender, const QString &Text);

    // new rows (after the declared defaults)
    static void cdsFornecedorNewRecord(velto::DataSet &DataSet);
    static void cdsPermissaoNewRecord(velto::DataSet &DataSet);
    static void cdsClienteNewRecord(velto::DataSet &DataSet);
    static void cdsVendedorNewRecord(velto::DataSet &DataSet);
    static void cdsEdicaoNewRecord(velto::DataSet &DataSet);
    static void cdsNotaNewRecord(velto::DataSet &DataSet);
    static void cdsCENewRecord(velto::DataSet &DataSet);
    static void cdsEncomendaNewRecord(velto::DataSet &DataSet);

    // ---- register rules: lookups of products and editions, delete guards (data/tdma/cadastros.cpp) ----
    // The references of a dataset's rows to registers, each with its typed lookups: the
    // supplier, publisher, author, subject and group of cdsProduto, the product of cdsEdicao.
    // A register window builds its picks and pastes from them.
    QList<velto::LookupBinding> consultas(const velto::DataSet &cds) const;
    // The keyboard's modifier keys at the moment it is called (the delete guards read Shift);
    // reads the keyboard unless replaced.
    std::function<Qt::KeyboardModifiers()> teclasModificadoras;

    void cdsProdutoBeforeDelete(velto::DataSet &DataSet);   // only with Shift held
    void cdsEdicaoBeforeDelete(velto::DataSet &DataSet);

    // Typed lookups: a hit fills the reference, a miss or empty text clears it. A supplier
    // with ATIVO "N" is refused ("Fornecedor desativado"); a passing one gives the product its
    // discount. The edition's product is looked up only while the edition is inserted.
    void cdsProdutoFORNECEDOR_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoFORNECEDOR_CODIGOFSetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoFORNECEDOR_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoEDITORA_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoEDITORA_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoAUTOR_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoAUTOR_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoASSUNTO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoASSUNTO_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoGRUPO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsProdutoGRUPO_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsEdicaoPRODUTO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsEdicaoPRODUTO_CODIGOFSetText(velto::Field &Sender, const QString &Text);
    void cdsEdicaoPRODUTO_NOMESetText(velto::Field &Sender, const QString &Text);

    // calculated fields
    void cdsEdicaoCalcFields(velto::DataSet &DataSet);
    void cdsNotaItemCalcFields(velto::DataSet &DataSet);
    void cdsCEItemCalcFields(velto::DataSet &DataSet);
    void cdsMovimentoCalcFields(velto::DataSet &DataSet);

    // The invoice-item and return-call-item rules (new row from the last item, keys and codes
    // before the post, the immediate apply after it, the provider's write of the joined invoice,
    // product and edition). Bound to cdsNotaItem, cdsCEItem and dspNotaItem; the return-call
    // item's are empty until written, the required-field check aside.
    void cdsNotaItemNewRecord(velto::DataSet &DataSet);
    void cdsNotaItemBeforePost(velto::DataSet &DataSet);
    void cdsNotaItemAfterPost(velto::DataSet &DataSet);
    void dspNotaItemBeforeUpdateRecord(const velto::UpdateRecord &Registro, velto::fb::Transaction &Transacao);

    // Typed into an invoice item (data/tdma/regras_nota_item.cpp); an import calls the code
    // lookups itself. A miss or an empty text clears what the lookup fills; the product and the
    // barcode are looked up only while the item is inserted.
    void cdsNotaItemNOTA_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemFORNECEDOR_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemFORNECEDOR_CODIGOFSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemFORNECEDOR_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemEDITORA_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemEDITORA_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemAUTOR_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemAUTOR_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemASSUNTO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemASSUNTO_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemGRUPO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemGRUPO_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemPRODUTO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemPRODUTO_CODIGOFSetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemPRODUTO_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsNotaItemCODIGO_BARRASSetText(velto::Field &Sender, const QString &Text);
    void cdsCEItemNewRecord(velto::DataSet &DataSet);
    void cdsCEItemBeforePost(velto::DataSet &DataSet);
    void cdsCEItemAfterPost(velto::DataSet &DataSet);

    // While one lives, a posted invoice or return-call item is remembered for the next item
    // but not written: an import posts its items and writes them itself, in one transaction.
    // Unless keep() was called, the last-item values go back to what they were, so a
    // cancelled import leaves the next item as it would have been.
    class ItemBatch
    {
    public:
        explicit ItemBatch(TdmA &dm);
        ~ItemBatch();
        ItemBatch(const ItemBatch &) = delete;
        ItemBatch &operator=(const ItemBatch &) = delete;
        void keep() { m_keep = true; }

    private:
        TdmA &m_dm;
        struct Values;
        std::unique_ptr<Values> m_before;
        bool m_keep = false;
    };

    // The code a return-call header was stored with, for the next item when it goes on that
    // header: an import posts its items before the header takes its code.
    void returnCallHeaderStored(qint64 ceId, qint64 ceCodigo)
    {
        if (CEID == ceId)
            CECodigo = int(ceCodigo);
    }

    // The item's lookups by code as an import runs them for row after row, a code looked up
    // before answered from `remembered`: Sender is FORNECEDOR_CODIGO, EDITORA_CODIGO,
    // AUTOR_CODIGO, ASSUNTO_CODIGO or GRUPO_CODIGO of cdsNotaItem.
    void lookUpItemRegister(velto::Field &Sender, const QString &Text, velto::RememberedLookups &remembered);
    // The item's lookup of its product by code (PRODUTO_CODIGO) in a new row of cdsNotaItem
    // filled outside it (by field index, as InvoiceItemRows fills an import's rows), answered
    // with `found`: the product of that code, which the caller read already, as it looked the
    // product's registers up by their codes: they are not looked up again. An empty text finds
    // nothing, as when typed.
    void lookUpImportedProduct(const velto::InvoiceItemFields &fields, std::vector<QVariant> &row, const QString &Text,
                               const velto::ItemProduct &found);
    // What the item's before-post rule and its required fields make of a row of cdsNotaItem
    // filled outside it (by field index), as InvoiceItemRows fills an import's rows; `required`
    // are its requiredFields.
    void prepareFilledItem(const velto::InvoiceItemFields &fields, std::span<const velto::Field *const> required,
                           std::vector<QVariant> &row);

    // A statement of the data module's own writes, prepared once and cached for the connection.
    velto::fb::PreparedStatement prepared(const QString &sql) { return sqlcPrincipal.prepared(sql); }

    // ---- movement rules (data/tdma/regras_movimento.cpp) ----
    // Only SYSDBA changes a movement's seller, by typing, lookup or paste alike.
    bool VendedorLivre() const;
    // A new movement's seller: the one whose NOME is Usuario, else the first containing it.
    void cdsMovimentoNewRecord(velto::DataSet &DataSet);
    // Typed into a movement being inserted: a hit fills the reference, a miss or an empty
    // text clears it. An edition hit also fills its product and sets VALOR to its price; a
    // miss clears them and VALOR. The seller's are ignored unless VendedorLivre().
    void cdsMovimentoVENDEDOR_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsMovimentoVENDEDOR_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsMovimentoCLIENTE_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsMovimentoCLIENTE_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsMovimentoHISTORICO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsMovimentoHISTORICO_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsMovimentoEDICAO_CODIGOSetText(velto::Field &Sender, const QString &Text);

    // ---- customer order rules (data/tdma/regras_encomenda.cpp) ----
    // Typed into an order in any state: a hit fills the reference (the code as typed, the full
    // name found), a miss or an empty text clears its three columns.
    void cdsEncomendaPRODUTO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsEncomendaPRODUTO_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsEncomendaCLIENTE_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsEncomendaCLIENTE_NOMESetText(velto::Field &Sender, const QString &Text);
    void cdsEncomendaVENDEDOR_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsEncomendaVENDEDOR_NOMESetText(velto::Field &Sender, const QString &Text);

    // ---- return-call item rules (data/tdma/regras_ce_item.cpp) ----
    // The return call by its code, in any state: a hit fills CE_ID and CE_CODIGOF, a miss or
    // empty text clears CE_CODIGO and CE_ID.
    void cdsCEItemCE_CODIGOSetText(velto::Field &Sender, const QString &Text);
    // The edition lookups, only while an item is inserted: a hit fills the edition, its
    // product and registers and its recall kind, and prefills REMESSA, ENCALHE and VENDA from
    // the edition's figures (a negative figure gives 0); a miss or empty text clears them.
    // EDICAO_CODIGO is also called directly by the edition register, with the field
    // EDICAO_CODIGO of cdsCEItem and an edition's CODIGO as text, after an append; it raises
    // nothing of its own.
    void cdsCEItemEDICAO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    // What a hit of an edition lookup puts into the item being inserted: `values`, the columns
    // selected (dm::editionLookupColumns()' and the tail, editionlookup.h), each of those before
    // the figures into its field of `fields`, and the copies to settle worked out from the
    // figures; the quantity validators are off meanwhile. The lookups as typed and an import
    // filling its items from the batches it read (ImportedEditions) fill an item alike.
    void fillEditionHit(std::span<velto::Field *const> fields, std::span<const QVariant> values);
    void cdsCEItemEDICAO_CODIGOFSetText(velto::Field &Sender, const QString &Text);
    void cdsCEItemCODIGO_BARRASSetText(velto::Field &Sender, const QString &Text);
    void cdsCEItemTITULO_CAPASetText(velto::Field &Sender, const QString &Text);
    void cdsCEItemPRODUTO_CODIGOSetText(velto::Field &Sender, const QString &Text);
    void cdsCEItemPRODUTO_CODIGOFSetText(velto::Field &Sender, const QString &Text);
    void cdsCEItemPRODUTO_NOMESetText(velto::Field &Sender, const QString &Text);
    // An edition's four quantities (and its recall kind), which a new return-call item's
    // copies are worked out from.
    struct EditionFigures
    {
        qint64 remessa = 0, encalhe = 0, venda = 0, pago = 0;
        QString tipoRecolhimento;
    };
    // The copies a new return-call item of an edition starts with, as the edition lookups
    // prefill them: still out (REMESSA - ENCALHE - PAGO), to return (REMESSA - ENCALHE - the
    // larger of VENDA and PAGO) and sold, not settled (VENDA - PAGO); a figure below 0 gives 0.
    struct ItemCopies
    {
        qint64 remessa, encalhe, venda;
    };
    static ItemCopies copiesToSettle(const EditionFigures &edition);
    // Holds the editions of `keys` until `transaction` ends, one after the other in the order
    // of their keys, as a sale takes them, so neither waits for an edition the other holds
    // while holding one it needs; a sale in flight is waited for and the edition held as that
    // sale left it. Gives each edition's figures as held; a key without an edition is left out.
    std::map<qint64, EditionFigures> holdEditions(velto::fb::Transaction &transaction, std::vector<qint64> keys);
    // Returned and sold copies stay within REMESSA; on a total recall each sets the other to
    // the rest. A partial recall takes returns only with Shift held at that moment.
    void cdsCEItemENCALHEValidate(const velto::Field &Sender, const QVariant &Valor);
    void cdsCEItemVENDAValidate(const velto::Field &Sender, const QVariant &Valor);
    // What the ENCALHE validator refuses of `encalhe` on the current row of `item`, raised
    // without changing anything. Without `shiftAccepts`, Shift held does not accept returns
    // of a partial recall; with it, the keys are read as the validator reads them.
    void checkReturned(const velto::DataSet &item, qint64 encalhe, bool shiftAccepts) const;
    // The return call picked in the register (cdsCE's current row) into the item being
    // inserted, only when it is open and has a code; false, and the item unchanged, otherwise.
    bool EscolherCE();
    // In the apply's transaction: a missing return-call header is created with the item, its
    // code taken again when another workstation took it first.
    void dspCEItemBeforeUpdateRecord(const velto::UpdateRecord &Registro, velto::fb::Transaction &Transacao);
    // What an import tells the apply of its return-call items: the header they go on is
    // stored already, in the apply's transaction, so no item looks it up again.
    struct StoredReturnCallHeader : velto::ApplyContext
    {
        qint64 ceId = 0;
    };
    // Before an apply writes anything: the editions of the items it deletes are held first,
    // which the delete's triggers write, so a till's sale in flight is waited for instead of
    // meeting the delete again and again.
    void dspCEItemBeforeApply(velto::DataSet &DataSet, velto::fb::Transaction &Transacao);

    // While one lives, the ENCALHE and VENDA validators of cdsCEItem are off (an import
    // stores the quantities a file gives); they are back when it goes, also after an error.
    class UncheckedQuantities
    {
    public:
        explicit UncheckedQuantities(TdmA &dm);
        ~UncheckedQuantities();
        UncheckedQuantities(const UncheckedQuantities &) = delete;
        UncheckedQuantities &operator=(const UncheckedQuantities &) = delete;

    private:
        velto::Field &m_encalhe;
        velto::Field &m_venda;
        velto::Field::Validate m_encalheValidate;
        velto::Field::Validate m_vendaValidate;
    };

    // ---- one query, provider and client dataset per table ----
    // sqldsX is the table's design query (select list and joins, condition) with its fields;
    // dspX holds the query text a window sets and writes the changes back; cdsX is what the
    // windows edit.
    const velto::dm::Tabela sqldsPermissao, sqldsPesquisa;
    const velto::dm::Tabela sqldsAssunto, sqldsAutor, sqldsEditora, sqldsGrupo, sqldsHistorico;
    const velto::dm::Tabela sqldsFornecedor, sqldsCliente, sqldsVendedor;
    const velto::dm::Tabela sqldsProduto, sqldsEdicao;
    const velto::dm::Tabela sqldsNota, sqldsCE, sqldsNotaItem, sqldsCEItem;
    const velto::dm::Tabela sqldsMovimento, sqldsEncomenda;

    velto::Provider dspPermissao, dspPesquisa;
    velto::Provider dspAssunto, dspAutor, dspEditora, dspGrupo, dspHistorico;
    velto::Provider dspFornecedor, dspCliente, dspVendedor;
    velto::Provider dspProduto, dspEdicao;
    velto::Provider dspNota, dspCE, dspNotaItem, dspCEItem;
    velto::Provider dspMovimento, dspEncomenda;

    velto::DataSet cdsPermissao, cdsPesquisa;
    velto::DataSet cdsAssunto, cdsAutor, cdsEditora, cdsGrupo, cdsHistorico;
    velto::DataSet cdsFornecedor, cdsCliente, cdsVendedor;
    velto::DataSet cdsProduto, cdsEdicao;
    velto::DataSet cdsNota, cdsCE, cdsNotaItem, cdsCEItem;
    velto::DataSet cdsMovimento, cdsEncomenda;

    // ---- working sets of no table ----
    // Saved queries run free-form: written back to the first table of whatever query is set.
    velto::Provider dspGenerico;
    velto::DataSet cdsGenerico;
    // Rows of the report dialogs, labels and edition statement: never written.
    velto::Provider dspRelatorio;
    velto::DataSet cdsRelatorio;
    // Staging rows of every import, fields defined by each import: never written.
    velto::Provider dspImportar;
    velto::DataSet cdsImportar;

private:
    struct Ligacao
    {
        velto::DataSet *cds;
        velto::Provider *dsp;
        const velto::dm::Tabela *sqlds;   // null for the working sets
    };

    void montar(velto::DataSet &cds, velto::Provider &dsp, const velto::dm::Tabela &sqlds);
    void montarRegras();
    void montarConsultas();
    void montarNotaItem();
    void consultarProdutoItem(velto::Field &Sender, const QString &Text, velto::LookupBy by);
    void guardarUltimoItem(const velto::DataSet &DataSet);
    void montarRegrasCE();
    void montarMovimento();
    void montarEncomenda();
    // The edition lookups' one core.
    void consultarEdicao(velto::Field &Sender, const QString &Text);
    void lembrarCEItem(const velto::DataSet &DataSet);
    void consultar(velto::Field &Sender, const QString &Text, velto::LookupBy by,
                   velto::RememberedLookups *remembered = nullptr);
    void exigirShift() const;
    const Ligacao &ligacao(const velto::DataSet &cds) const;
    // The provider of `cds`, a working set emptied of the last query's columns first.
    velto::Provider &providerToOpen(velto::DataSet &cds);
    void esperar(bool ativo) const;
    void LerSenhaSMTP(const QString &guardada);

    QList<Ligacao> m_ligacoes;
    bool m_inItemBatch = false;
    QString m_falhaSenhaSMTP;   // why the stored SMTP password could not be opened
    velto::IndexStatisticsRefresher m_indexStatistics;
    // the fields of each calculated-field hook, found once
    velto::dm::CalculatedFields m_calcEdicao;
    velto::dm::CalculatedFields m_calcNotaItem;
    velto::dm::CalculatedFields m_calcCEItem;
    velto::dm::CalculatedFields m_calcMovimento;
    // the fields the return-call item's post and quantity validators read at every row
    struct CEItemRuleFields
    {
        velto::FieldHandle ID{QLatin1StringView("ID")};
        velto::FieldHandle CE_ID{QLatin1StringView("CE_ID")};
        velto::FieldHandle CE_CODIGO{QLatin1StringView("CE_CODIGO")};
        velto::FieldHandle CE_CODIGOF{QLatin1StringView("CE_CODIGOF")};
        velto::FieldHandle TIPO_RECOLHIMENTO{QLatin1StringView("TIPO_RECOLHIMENTO")};
        velto::FieldHandle REMESSA{QLatin1StringView("REMESSA")};
        velto::FieldHandle ENCALHE{QLatin1StringView("ENCALHE")};
        velto::FieldHandle VENDA{QLatin1StringView("VENDA")};
    };
    CEItemRuleFields m_ceItemRules;

    struct Consulta
    {
        velto::DataSet *cds;
        velto::LookupBinding referencia;
    };
    QList<Consulta> m_consultas;

    // Keys of each generator taken ahead of use.
    struct Gerador
    {
        qint64 proxima = 0;
        qint64 ultima = -1;
        quint64 conexao = 0;   // the attachment the keys were taken on
    };
    std::map<QString, Gerador> m_geradores;
    qint64 novaChave(const velto::DataSet &cds, int quantidade);

    // The item posted last, invoice or return call, for the next new item: its invoice (set by
    // invoice items only), registers, dates (today at start) and discount; Item is public.
    int NotaID = 0;
    int NotaCodigo = 0;
    int NotaCodigof = 0;
    int FornecedorID = 0;
    int FornecedorCodigo = 0;
    int FornecedorCodigof = 0;
    QString FornecedorNome;
    int EditoraID = 0;
    int EditoraCodigo = 0;
    QString EditoraNome;
    int AutorID = 0;
    int AutorCodigo = 0;
    QString AutorNome;
    int AssuntoID = 0;
    int AssuntoCodigo = 0;
    QString AssuntoNome;
    int GrupoID = 0;
    int GrupoCodigo = 0;
    QString GrupoNome;
    QDate Lancamento;
    QDate Recolhimento;
    // ... and the return call of the last return-call item.
    int CEID = 0, CECodigo = 0, CECodigof = 0;
    velto::Money Desconto;
};

// The one data module, set while it lives.
extern TdmA *dmA;
