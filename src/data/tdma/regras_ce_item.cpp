/*
 * Return-call item rules on cdsCEItem. montarRegrasCE binds the lookups, the validators and the
 * provider hooks. A new row takes the remembered header, item number, registers, dates and
 * discount; the before-post fills missing keys and codes from the database; and the after-post
 * remembers the row and, outside an item batch, applies it at once. When it is applied,
 * beforeUpdateRecord inserts a missing CE header in the item's own transaction, and beforeApply
 * locks the editions of deleted items. The seven edition lookups share consultarEdicao, which
 * fills the row from a hit with the quantity validators turned off.
 */
#include "data/tdma/tdma.h"

#include "data/dataset/dataerror.h"
#include "data/dataset/fieldtext.h"
#include "data/firebird/keybatches.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/editionlookup.h"
#include "data/tdma/freecode.h"
#include "data/tdma/joins.h"

#include <QScopeGuard>

#include <algorithm>

using namespace velto;

// The return-call item rules: the new row from the last item, the lookups of the return call
// and of the edition, the quantity validators, the numbering before the post and the save
// right after it. The header of a new return call is written with the item, in the same
// transaction, so a refused or cancelled row never leaves an empty one behind.

namespace {

// An edition lookup: what the typed field searches, and what it shows on a hit.
enum class Shown { TypedText, TypedNumber, Found };

// Each entry ties one lookup field to its WHERE clause and to how the result is ordered and shown.
struct EditionSearch
{
    const char *field;
    const char *condition;
    bool firstByCode;   // several match: the lowest edition code wins
    bool namePart;      // searched by "%" + first 28 characters + "%"
    Shown shown;
};

// Every entry except EDICAO_CODIGO takes the first match by edition code. Each condition ends in a
// blank so that ORDER BY can follow it directly.
const EditionSearch kSearches[] = {
    {"CODIGO_BARRAS", "WHERE E.CODIGO_BARRAS = :CODIGO_BARRAS ", true, false, Shown::TypedText},
    {"EDICAO_CODIGO", "WHERE E.CODIGO = :CODIGO ", false, false, Shown::TypedNumber},
    {"EDICAO_CODIGOF", "WHERE E.CODIGOF = :CODIGOF ", true, false, Shown::TypedNumber},
    {"PRODUTO_CODIGO", "WHERE P.CODIGO = :CODIGO ", true, false, Shown::TypedNumber},
    {"PRODUTO_CODIGOF", "WHERE P.CODIGOF = :CODIGOF ", true, false, Shown::TypedNumber},
    {"PRODUTO_NOME", "WHERE P.NOME LIKE :NOME ", true, true, Shown::Found},
    {"TITULO_CAPA", "WHERE E.TITULO_CAPA LIKE :TITULO_CAPA ", true, true, Shown::Found},
};

// Built once at static initialization, so every lookup statement shares the same FROM and JOIN
// text.
const QString kEditionJoins = QStringLiteral("FROM EDICAO E ") + dm::editionJoins();

// The copy counts a failed lookup clears along with the edition columns.
const char *const kCopies[] = {"REMESSA", "ENCALHE", "VENDA"};

// Null, 0 and below: the post gives a new value.
bool unset(const Field &f)
{
    // For example, null, 0 or -3 all count as unset, while 7 is kept.
    return f.isNull() || f.asInteger() <= 0;
}

void setIfPositive(DataSet &ds, const char *field, int value)
{
    // Zero or below leaves the field at its new-row default.
    if (value > 0)
        ds.fieldByName(QLatin1String(field)).setValue(value);
}

// Returns the first column of the first row, or an invalid QVariant when nothing matched, which
// callers use as the exists test.
QVariant firstValue(fb::Transaction &t, const QString &sql, const QVariantList &values)
{
    fb::Statement st(t.connection(), sql);
    st.setValues(values);
    fb::QueryResult r;
    st.fetch(t, r);
    return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
}

} // namespace

// ---- validators off ----

TdmA::UncheckedQuantities::UncheckedQuantities(TdmA &dm)
    : m_encalhe(dm.cdsCEItem.fieldByName(QStringLiteral("ENCALHE"))),
      m_venda(dm.cdsCEItem.fieldByName(QStringLiteral("VENDA"))),
      m_encalheValidate(std::move(m_encalhe.validate)),
      m_vendaValidate(std::move(m_venda.validate))
{
    // The validators were moved into the saved members above, and a moved-from std::function has
    // an unspecified state, so they are cleared explicitly.
    m_encalhe.validate = nullptr;
    m_venda.validate = nullptr;
}

TdmA::UncheckedQuantities::~UncheckedQuantities()
{
    // Runs on scope exit, including when an exception is thrown, so the validators come back in
    // every case; nested guards restore in reverse order.
    m_encalhe.validate = std::move(m_encalheValidate);
    m_venda.validate = std::move(m_vendaValidate);
}

// ---- binding ----

void TdmA::montarRegrasCE()
{
    using SetText = void (TdmA::*)(Field &, const QString &);
    // The code and edition fields whose typed text runs a lookup instead of being stored as it
    // stands.
    const QList<QPair<const char *, SetText>> textos{
        {"CE_CODIGO", &TdmA::cdsCEItemCE_CODIGOSetText},
        {"EDICAO_CODIGO", &TdmA::cdsCEItemEDICAO_CODIGOSetText},
        {"EDICAO_CODIGOF", &TdmA::cdsCEItemEDICAO_CODIGOFSetText},
        {"CODIGO_BARRAS", &TdmA::cdsCEItemCODIGO_BARRASSetText},
        {"TITULO_CAPA", &TdmA::cdsCEItemTITULO_CAPASetText},
        {"PRODUTO_CODIGO", &TdmA::cdsCEItemPRODUTO_CODIGOSetText},
        {"PRODUTO_CODIGOF", &TdmA::cdsCEItemPRODUTO_CODIGOFSetText},
        {"PRODUTO_NOME", &TdmA::cdsCEItemPRODUTO_NOMESetText},
    };
    // Member pointers are wrapped in lambdas that capture this, so each field calls its handler on
    // this module.
    for (const auto &[campo, handler] : textos)
        cdsCEItem.fieldByName(QLatin1String(campo)).setText = [this, handler](Field &f, const QString &t) {
            (this->*handler)(f, t);
        };
    // ENCALHE and VENDA check each other's values, and UncheckedQuantities switches both of these
    // off while a lookup fills them.
    cdsCEItem.fieldByName(QStringLiteral("ENCALHE")).validate = [this](const Field &f, const QVariant &v) {
        cdsCEItemENCALHEValidate(f, v);
    };
    cdsCEItem.fieldByName(QStringLiteral("VENDA")).validate = [this](const Field &f, const QVariant &v) {
        cdsCEItemVENDAValidate(f, v);
    };
    // Creates a missing return-call header in the transaction that stores the item.
    dspCEItem.beforeUpdateRecord = [this](const UpdateRecord &r, fb::Transaction &t) {
        dspCEItemBeforeUpdateRecord(r, t);
    };
    // Runs once per apply, before the rows, and locks the editions of deleted items.
    dspCEItem.beforeApply = [this](DataSet &ds, fb::Transaction &t) { dspCEItemBeforeApply(ds, t); };
}

// ---- new row, post, save ----

void TdmA::cdsCEItemNewRecord(DataSet &DataSet)
{
    // The header key is copied as it stands, even 0, and the before-post replaces a value of 0 or
    // below.
    DataSet.fieldByName(QStringLiteral("CE_ID")).setValue(CEID);
    setIfPositive(DataSet, "CE_CODIGO", CECodigo);
    setIfPositive(DataSet, "CE_CODIGOF", CECodigof);
    // The item number follows the last remembered item: after item 4 the new row gets 5.
    DataSet.fieldByName(QStringLiteral("ITEM")).setValue(Item + 1);

    // The register keys are copied as they stand, while their codes are copied only when positive,
    // as with the header.
    DataSet.fieldByName(QStringLiteral("FORNECEDOR_ID")).setValue(FornecedorID);
    DataSet.fieldByName(QStringLiteral("EDITORA_ID")).setValue(EditoraID);
    DataSet.fieldByName(QStringLiteral("AUTOR_ID")).setValue(AutorID);
    DataSet.fieldByName(QStringLiteral("ASSUNTO_ID")).setValue(AssuntoID);
    DataSet.fieldByName(QStringLiteral("GRUPO_ID")).setValue(GrupoID);
    setIfPositive(DataSet, "FORNECEDOR_CODIGO", FornecedorCodigo);
    setIfPositive(DataSet, "FORNECEDOR_CODIGOF", FornecedorCodigof);
    setIfPositive(DataSet, "EDITORA_CODIGO", EditoraCodigo);
    setIfPositive(DataSet, "AUTOR_CODIGO", AutorCodigo);
    setIfPositive(DataSet, "ASSUNTO_CODIGO", AssuntoCodigo);
    setIfPositive(DataSet, "GRUPO_CODIGO", GrupoCodigo);
    DataSet.fieldByName(QStringLiteral("FORNECEDOR_NOME")).setValue(FornecedorNome);
    DataSet.fieldByName(QStringLiteral("EDITORA_NOME")).setValue(EditoraNome);
    DataSet.fieldByName(QStringLiteral("AUTOR_NOME")).setValue(AutorNome);
    DataSet.fieldByName(QStringLiteral("ASSUNTO_NOME")).setValue(AssuntoNome);
    DataSet.fieldByName(QStringLiteral("GRUPO_NOME")).setValue(GrupoNome);

    // The dates and the discount repeat those of the last item posted.
    DataSet.fieldByName(QStringLiteral("LANCAMENTO")).setValue(Lancamento);
    DataSet.fieldByName(QStringLiteral("RECOLHIMENTO")).setValue(Recolhimento);
    DataSet.fieldByName(QStringLiteral("DESCONTO")).setValue(QVariant::fromValue(Desconto));
}

// Keys and codes first, so the required check sees them; the header itself is written with
// the item by the apply.
void TdmA::cdsCEItemBeforePost(DataSet &DataSet)
{
    // Runs the statement through Pesquisar and takes the first column of its first row.
    const auto valor = [this](const QString &sql) { return Pesquisar(sql)->field(0).value(); };
    const CEItemRuleFields &f = m_ceItemRules;
    Field &id = f.ID.get(DataSet);
    Field &ceId = f.CE_ID.get(DataSet);
    Field &ceCodigo = f.CE_CODIGO.get(DataSet);
    Field &ceCodigof = f.CE_CODIGOF.get(DataSet);
    // Keys come from the sequences, so they are unique without a lock.
    if (unset(id))
        id.setValue(valor(QStringLiteral("SELECT NEXT VALUE FOR SEQ_CE_ITEM FROM RDB$DATABASE")));
    if (unset(ceId))
        ceId.setValue(valor(QStringLiteral("SELECT NEXT VALUE FOR SEQ_CE FROM RDB$DATABASE")));
    // The highest code plus one can collide with another workstation's; the header insert at apply
    // time takes the next free code then.
    if (unset(ceCodigo))
        ceCodigo.setValue(valor(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM CE")));
    // The own number defaults to the code itself, which the header insert treats as a copy that
    // follows the code.
    if (unset(ceCodigof))
        ceCodigof.setValue(ceCodigo.value());
    ValidarCampos(DataSet);
}

// The posted row becomes the remembered one also when its save fails.
void TdmA::cdsCEItemAfterPost(DataSet &DataSet)
{
    lembrarCEItem(DataSet);
    if (m_inItemBatch)
        return;   // the import writes its items in its own transaction
    // Applying here writes the item and, through beforeUpdateRecord, a new header in one
    // transaction.
    Aplicar(DataSet);
    // the header's code as saved: a collision gave it the next free one
    CECodigo = int(DataSet.fieldByName(QStringLiteral("CE_CODIGO")).asInteger());
    CECodigof = int(DataSet.fieldByName(QStringLiteral("CE_CODIGOF")).asInteger());
}

void TdmA::lembrarCEItem(const DataSet &DataSet)
{
    // Reads each column as an integer and narrows it to int for the module's remembered values.
    const auto inteiro = [&DataSet](const char *campo) {
        return int(DataSet.fieldByName(QLatin1String(campo)).asInteger());
    };
    CEID = inteiro("CE_ID");
    CECodigo = inteiro("CE_CODIGO");
    CECodigof = inteiro("CE_CODIGOF");
    Item = inteiro("ITEM");
    guardarUltimoItem(DataSet);   // the registers, dates and discount both item kinds share
}

void TdmA::dspCEItemBeforeUpdateRecord(const UpdateRecord &Registro, fb::Transaction &Transacao)
{
    // A deleted item needs no header.
    if (Registro.kind() == ChangeKind::Delete)
        return;
    const QVariant id = Registro.value(QStringLiteral("CE_ID"));
    // A stored item still on its return call points at a header its foreign key keeps: no
    // look-up on every scan or settling of a row.
    if (Registro.kind() == ChangeKind::Modify && id == Registro.oldValue(QStringLiteral("CE_ID")))
        return;
    // The apply's context already says this header is stored, so the database is not asked.
    if (const auto *stored = dynamic_cast<const StoredReturnCallHeader *>(Registro.context());
        stored && stored->ceId == id.toLongLong())
        return;
    // An existing header is left alone; only a missing one is inserted.
    if (firstValue(Transacao, QStringLiteral("SELECT 1 FROM CE WHERE ID = :ID"), {id}).isValid())
        return;

    const QVariant codigof = Registro.value(QStringLiteral("CE_CODIGOF"));
    fb::Statement insert(Transacao.connection(),
                         QStringLiteral("INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (:ID, :CODIGO, :CODIGOF)"));
    // another workstation may take the code first: the own number follows it when it was
    // only the code's copy
    insert.setValues({id.toInt(), Registro.value(QStringLiteral("CE_CODIGO")).toInt(),
                      codigof.isNull() ? QVariant() : QVariant(codigof.toInt())});
    // In the insert's values, position 1 is CODIGO and position 2 is CODIGOF, which follows
    // position 1.
    dm::insertWithFreeCode(Transacao, QStringLiteral("CE"), insert, 1, {{2, 1}});
}

void TdmA::dspCEItemBeforeApply(DataSet &DataSet, fb::Transaction &Transacao)
{
    // a deleted item's triggers give its copies back to its edition
    const int edicao = DataSet.fieldByName(QStringLiteral("EDICAO_ID")).index();
    std::vector<qint64> edicoes;
    // Deleted rows carry the edition in their old values only, so rowOldValue is read.
    for (const PendingChange &c : DataSet.pendingChanges())
        if (c.kind == ChangeKind::Delete)
            edicoes.push_back(DataSet.rowOldValue(c.row, edicao).toLongLong());
    if (!edicoes.empty())
        holdEditions(Transacao, std::move(edicoes));
}

// ---- lookups ----

void TdmA::cdsCEItemCE_CODIGOSetText(Field &Sender, const QString &Text)
{
    // A code that is not found clears both the code and the header key, so the row cannot post
    // with a stale header.
    DataSet &ds = *Sender.dataSet();
    const auto linha = ConsultaRegistro(QStringLiteral("CE"), QStringLiteral("ID, CODIGOF")).porCodigo(*this, Text);
    if (!linha) {
        Sender.clear();
        ds.fieldByName(QStringLiteral("CE_ID")).clear();
        return;
    }
    // On a hit, the typed text is stored parsed as the field's type, and the header's key and own
    // number come from the row found.
    Sender.setValue(parseFieldText(Text, Sender.type()));
    ds.fieldByName(QStringLiteral("CE_ID")).setValue(linha->value(QStringLiteral("ID")));
    ds.fieldByName(QStringLiteral("CE_CODIGOF")).setValue(linha->value(QStringLiteral("CODIGOF")));
}

// Takes the return call currently selected in cdsCE, but only while a new item is being inserted
// and that return call has a positive code and FECHADA is "N". Otherwise it returns false and
// changes nothing.
bool TdmA::EscolherCE()
{
    if (cdsCEItem.state() != DataSetState::Insert || !cdsCE.isActive() || cdsCE.isEmpty())
        return false;
    if (cdsCE.fieldByName(QStringLiteral("CODIGO")).asInteger() <= 0
        || cdsCE.fieldByName(QStringLiteral("FECHADA")).asString() != QLatin1String("N"))
        return false;
    // plain copies: the code lookup does not run again
    cdsCEItem.fieldByName(QStringLiteral("CE_ID")).setValue(cdsCE.fieldByName(QStringLiteral("ID")).value());
    cdsCEItem.fieldByName(QStringLiteral("CE_CODIGO")).setValue(cdsCE.fieldByName(QStringLiteral("CODIGO")).value());
    cdsCEItem.fieldByName(QStringLiteral("CE_CODIGOF")).setValue(cdsCE.fieldByName(QStringLiteral("CODIGOF")).value());
    return true;
}

// The one core of the seven edition lookups.
void TdmA::consultarEdicao(Field &Sender, const QString &Text)
{
    // Outside insert the handler stores nothing, so the typed text is dropped and the row keeps
    // its values.
    DataSet &ds = *Sender.dataSet();
    if (ds.state() != DataSetState::Insert)
        return;
    const EditionSearch *busca = nullptr;
    for (const EditionSearch &b : kSearches)
        if (Sender.name() == QLatin1String(b.field))
            busca = &b;
    // Reached only when a handler is bound to a field with no entry in kSearches.
    if (!busca)
        throw DataError(QStringLiteral("Campo '%1' não tem consulta").arg(Sender.name()));

    // Clearing or filling ENCALHE and VENDA must not run their validators against a half-filled
    // row.
    const UncheckedQuantities semValidacao(*this);
    QStringList selecao;
    std::vector<Field *> campos;   // what a hit fills, in the order selected
    // The typed field is left out of the selection unless the hit is shown, so it is set from the
    // typed text afterwards.
    for (const auto &[campo, origem] : dm::editionLookupColumns())
        if (busca->shown == Shown::Found || campo != Sender.name()) {
            selecao << origem + QLatin1Char(' ') + campo;
            campos.push_back(&ds.fieldByName(campo));
        }
    // the edition's own recall kind, so the right validator rules apply to the item
    selecao << dm::editionLookupTail();
    // The query selects more columns than campos lists, and fillEditionHit reads the four after
    // them as the edition's figures.
    campos.push_back(&ds.fieldByName(QStringLiteral("TIPO_RECOLHIMENTO")));

    std::unique_ptr<DataSet> achado;
    // Empty text runs no query and is handled as a miss.
    if (!Text.isEmpty()) {
        // For CODIGO_BARRAS, for example: SELECT FIRST 1, then the columns, then FROM EDICAO E and
        // the joins, then WHERE E.CODIGO_BARRAS = :CODIGO_BARRAS ORDER BY E.CODIGO.
        const QString sql = QStringLiteral("SELECT ") + (busca->firstByCode ? QStringLiteral("FIRST 1 ") : QString())
                          + selecao.join(QStringLiteral(", ")) + QLatin1Char(' ') + kEditionJoins
                          + QLatin1String(busca->condition)
                          + (busca->firstByCode ? QStringLiteral("ORDER BY E.CODIGO ") : QString());
        achado = Pesquisar(sql, {busca->namePart ? ConsultaRegistro::parteNome(Text) : Text});
    }

    // On a miss the edition columns and copies are cleared, and the recall kind falls back to T,
    // the total recall.
    if (!achado || achado->isEmpty()) {
        Sender.clear();
        for (const auto &[campo, origem] : dm::editionLookupColumns())
            ds.fieldByName(campo).clear();
        for (const char *campo : kCopies)
            ds.fieldByName(QLatin1String(campo)).clear();
        ds.fieldByName(QStringLiteral("TIPO_RECOLHIMENTO")).setValue(QStringLiteral("T"));
        return;
    }

    achado->first();
    std::vector<QVariant> valores;
    valores.reserve(std::size_t(achado->fieldCount()));
    for (int i = 0; i < achado->fieldCount(); ++i)
        valores.push_back(achado->field(i).value());
    fillEditionHit(campos, valores);
    // The shown form decides the typed field's value: the raw text, the text parsed as a number,
    // or left as the hit filled it.
    if (busca->shown == Shown::TypedText)
        Sender.setValue(Text);
    else if (busca->shown == Shown::TypedNumber)
        Sender.setValue(parseFieldText(Text, Sender.type()));
}

// The values list must hold one value per field, followed by the edition's REMESSA, ENCALHE, VENDA
// and PAGO, and fields must not be empty.
void TdmA::fillEditionHit(std::span<Field *const> fields, std::span<const QVariant> values)
{
    const UncheckedQuantities semValidacao(*this);
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->setValue(values[i]);
    const auto figura = [&](std::size_t i) { return values[fields.size() + i].toLongLong(); };
    // The figures are passed in the order REMESSA, ENCALHE, VENDA, PAGO, with the recall kind left
    // empty because copiesToSettle does not read it.
    const ItemCopies copias = copiesToSettle({figura(0), figura(1), figura(2), figura(3), {}});
    DataSet &ds = *fields.front()->dataSet();
    const CEItemRuleFields &f = m_ceItemRules;
    f.REMESSA.get(ds).setValue(copias.remessa);
    f.ENCALHE.get(ds).setValue(copias.encalhe);
    f.VENDA.get(ds).setValue(copias.venda);
}

void TdmA::cdsCEItemEDICAO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultarEdicao(Sender, Text);
}

void TdmA::cdsCEItemEDICAO_CODIGOFSetText(Field &Sender, const QString &Text)
{
    consultarEdicao(Sender, Text);
}

void TdmA::cdsCEItemCODIGO_BARRASSetText(Field &Sender, const QString &Text)
{
    consultarEdicao(Sender, Text);
}

void TdmA::cdsCEItemTITULO_CAPASetText(Field &Sender, const QString &Text)
{
    consultarEdicao(Sender, Text);
}

void TdmA::cdsCEItemPRODUTO_CODIGOSetText(Field &Sender, const QString &Text)
{
    consultarEdicao(Sender, Text);
}

void TdmA::cdsCEItemPRODUTO_CODIGOFSetText(Field &Sender, const QString &Text)
{
    consultarEdicao(Sender, Text);
}

void TdmA::cdsCEItemPRODUTO_NOMESetText(Field &Sender, const QString &Text)
{
    consultarEdicao(Sender, Text);
}

// ---- the copies an edition's item settles ----

TdmA::ItemCopies TdmA::copiesToSettle(const EditionFigures &e)
{
    // Negative results become 0.
    const auto atLeast0 = [](qint64 v) { return v < 0 ? 0 : v; };
    // For example, REMESSA 10, ENCALHE 2, VENDA 3 and PAGO 1 give remessa 7 (10-2-1), encalhe 5
    // (10-2-3) and venda 2 (3-1).
    return {atLeast0(e.remessa - e.encalhe - e.pago), atLeast0(e.remessa - e.encalhe - std::max(e.venda, e.pago)),
            atLeast0(e.venda - e.pago)};
}

std::map<qint64, TdmA::EditionFigures> TdmA::holdEditions(fb::Transaction &transaction, std::vector<qint64> keys)
{
    // Keys are sorted and duplicates removed, so each edition is locked once and in ascending
    // order.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // A lock taken explicitly waits for a sale in flight and then holds the edition as that
    // sale left it, where an update would fail on it. The rows of a batch are taken as the
    // primary key lists them, and the batches one after the other.
    const auto text = [](const QString &marks, int) {
        return QStringLiteral("SELECT ID, REMESSA, ENCALHE, VENDA, PAGO, TIPO_RECOLHIMENTO FROM EDICAO "
                              "WHERE ID IN (%1) ORDER BY ID WITH LOCK")
            .arg(marks);
    };
    // Up to 200 keys go into one statement's IN list.
    constexpr int kBatch = 200;
    std::map<qint64, EditionFigures> held;
    fb::forEachKeyBatch(transaction.connection(), QList<qint64>(keys.cbegin(), keys.cend()), kBatch, {}, text,
                        [&](fb::Statement &hold, qsizetype) {
                            fb::QueryResult r;
                            hold.fetch(transaction, r);
                            // An edition that is not found has no entry in the returned map.
                            for (const QVariantList &l : std::as_const(r.rows))
                                held.emplace(l.at(0).toLongLong(),
                                             EditionFigures{l.at(1).toLongLong(), l.at(2).toLongLong(),
                                                            l.at(3).toLongLong(), l.at(4).toLongLong(),
                                                            l.at(5).toString()});
                        });
    return held;
}

// ---- validators ----

void TdmA::checkReturned(const DataSet &item, qint64 encalhe, bool shiftAccepts) const
{
    const CEItemRuleFields &f = m_ceItemRules;
    // The checks read the row's recall kind and REMESSA, but the ENCALHE argument instead of the
    // field, since the new value is not yet stored.
    const QString tipo = f.TIPO_RECOLHIMENTO.get(item).asString();
    const qint64 remessa = f.REMESSA.get(item).asInteger();
    if (encalhe < 0)
        throw DataError(QStringLiteral("Encalhe menor que zero"));
    if (encalhe > 0 && tipo == QLatin1String("P")) {
        // A partial recall (P) takes returned copies only when Shift is held, and only if
        // shiftAccepts is set and the key callback exists.
        const Qt::KeyboardModifiers teclas =
            shiftAccepts && teclasModificadoras ? teclasModificadoras() : Qt::KeyboardModifiers();
        if (!teclas.testFlag(Qt::ShiftModifier))
            throw DataError(QStringLiteral("Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar"));
    }
    if (encalhe > remessa)
        throw DataError(QStringLiteral("Encalhe maior que remessa"));
    // A total recall (T) skips this test because its VENDA is derived. Otherwise REMESSA 10,
    // ENCALHE 4 and VENDA 7 give 11, which is refused.
    if (tipo != QLatin1String("T") && encalhe + f.VENDA.get(item).asInteger() > remessa)
        throw DataError(QStringLiteral("Encalhe + venda maior que remessa"));
}

void TdmA::cdsCEItemENCALHEValidate(const Field &Sender, const QVariant &Valor)
{
    DataSet &ds = *Sender.dataSet();
    const qint64 encalhe = Valor.toLongLong();
    checkReturned(ds, encalhe, true);
    // a total recall: what is not returned was sold
    const CEItemRuleFields &f = m_ceItemRules;
    // For example, REMESSA 10 with ENCALHE 4 sets VENDA to 6.
    if (f.TIPO_RECOLHIMENTO.get(ds).asString() == QLatin1String("T")) {
        Field &venda = f.VENDA.get(ds);
        // VENDA's validator is off while it is set, so it does not recompute ENCALHE in turn; the
        // scope guard puts it back even if the set throws.
        Field::Validate guardado = std::move(venda.validate);
        venda.validate = nullptr;
        const auto religar = qScopeGuard([&] { venda.validate = std::move(guardado); });
        venda.setValue(f.REMESSA.get(ds).asInteger() - encalhe);
    }
}

void TdmA::cdsCEItemVENDAValidate(const Field &Sender, const QVariant &Valor)
{
    DataSet &ds = *Sender.dataSet();
    const CEItemRuleFields &f = m_ceItemRules;
    const qint64 venda = Valor.toLongLong();
    const bool total = f.TIPO_RECOLHIMENTO.get(ds).asString() == QLatin1String("T");
    const qint64 remessa = f.REMESSA.get(ds).asInteger();
    if (venda < 0)
        throw DataError(QStringLiteral("Venda menor que zero"));
    if (venda > remessa)
        throw DataError(QStringLiteral("Venda maior que remessa"));
    Field &encalhe = f.ENCALHE.get(ds);
    // Under a total recall ENCALHE follows as REMESSA minus VENDA, with its validator held off the
    // same way.
    if (total) {
        Field::Validate guardado = std::move(encalhe.validate);
        encalhe.validate = nullptr;
        const auto religar = qScopeGuard([&] { encalhe.validate = std::move(guardado); });
        encalhe.setValue(remessa - venda);
    } else if (encalhe.asInteger() + venda > remessa) {
        throw DataError(QStringLiteral("Encalhe + venda maior que remessa"));
    }
}
