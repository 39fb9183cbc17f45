/*
 * Reads an invoice file's records into InvoiceLine values, then reads and writes them through
 * InvoiceFloor's statements, each prepared once in its constructor. check must run before write,
 * because write skips the lines check marked as errors and uses check's subject flag to choose a
 * new product's subject. write first gathers everything it needs in one read-only transaction:
 * register ids cached by code, registered products, the day's open invoices, key blocks and next
 * codes. It then inserts and updates in one read-committed transaction, only counting those keys
 * and codes up. Product numbers reach the server a hundred per IN list, and the last list is
 * padded with its last key.
 */
#pragma once

// The floor of the invoice import: what the import must do, through the bare client, its
// statements prepared once and its values bound in their types.
// - read: the "Morvinta" file's records split into their fields, the numbers, amounts and
//   dates converted and the texts turned from Windows-1252 into the connection's UTF-8;
// - check, in a read-only transaction: the subjects' codes, and the editions of the file
//   already on an invoice of their number, a hundred product numbers a query;
// - write: in a read-only transaction the supplier and the registers a new product takes,
//   the registered products among the file's, a hundred product numbers a query, the day's
//   open invoice of the file's number, the keys in blocks and the next codes; then in one
//   writing transaction the invoice when it is new, each new product, each registered product
//   whose values the file changes, and an edition and an item a line.

#include "bareclient.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bench {

// One record of the file, as the import stages it.
struct InvoiceLine
{
    // Codes read from fields 3, 4, 7, 10, 14 and 24 of the record; wherever invoices are grouped
    // or looked up, an invoice number below 1 counts as 1.
    std::int32_t supplier = 0, invoice = 0, product = 0, edition = 0, remessa = 0, subject = 0;
    std::int64_t price = 0, discount = 0;   // ten-thousandths
    std::array<unsigned, 3> launch{}, recall{};   // year, month, day
    std::string barcode, name, title, cover, kind, picture;
    bool error = false;               // the check found it on an invoice of its number
    // Set by check when the line's subject code is among ASSUNTO's codes; otherwise write gives a
    // new product the subject of code 1.
    bool subjectRegistered = false;
};

namespace detail {

// Windows-1252 into UTF-8: the bytes 0x80 to 0x9F are the code page's own characters (the
// five it leaves undefined stay the control characters of their number), the rest Latin-1.
inline void appendUtf8(std::string &out, std::string_view text)
{
    // Indexed by the byte minus 0x80, so only bytes 0x80 to 0x9F use it.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (const char c : text) {
        // Converted through unsigned char so that bytes from 0x80 up compare as 128 to 255 rather
        // than as negative chars.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
            continue;
        }
        // Bytes from 0xA0 up map to the code point of the same number.
        const char16_t u = b < 0xA0 ? high[b - 0x80] : char16_t(b);
        // Code points below 0x800 take two bytes, e.g. byte 0xE9 gives 0xC3 then 0xA9; table
        // entries from 0x800 up take three. No char16_t exceeds 0xFFFF, so no four-byte form is
        // needed.
        if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
        }
        out += char(0x80 | (u & 0x3F));
    }
}

// Parses an optionally signed decimal with no spaces. Empty or sign-only text, any non-digit, and
// any running value above 2147483648 throw.
inline std::int32_t integer(std::string_view s)
{
    std::int64_t v = 0;
    bool negative = false;
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size())
        throw std::runtime_error("floor: a number field is empty");
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9' || (v = v * 10 + (s[i] - '0')) > 2147483648LL)
            throw std::runtime_error("floor: a field is no number");
    }
    return std::int32_t(negative ? -v : v);
}

// "5,90" in ten-thousandths.
inline std::int64_t amount(std::string_view s)
{
    const std::size_t comma = s.find(',');
    // Without a comma, substr gets npos and the whole text is the integer part. Example: "5,90"
    // gives 5 * 10000 = 50000, then 9 * 1000 + 0 * 100 adds 9000, for 59000.
    std::int64_t v = std::int64_t(integer(s.substr(0, comma))) * 10000;
    if (comma != std::string_view::npos) {
        const std::string_view decimals = s.substr(comma + 1);
        // Each decimal digit weighs a tenth of the one before, from 1000 down to 1, so at most
        // four digits fit. An empty decimal part after the comma adds nothing.
        if (decimals.size() > 4)
            throw std::runtime_error("floor: an amount of more than four decimals");
        std::int64_t scale = 1000;
        for (const char c : decimals) {
            if (c < '0' || c > '9')
                throw std::runtime_error("floor: an amount is no number");
            v += (c - '0') * scale;
            scale /= 10;
        }
    }
    return v;
}

// "dd/mm/yyyy".
inline std::array<unsigned, 3> date(std::string_view s)
{
    // Fixed positions: characters 1–2 are the day, 4–5 the month and 7–10 the year. The result is
    // ordered year, month, day, as setDate takes it.
    if (s.size() != 10 || s[2] != '/' || s[5] != '/')
        throw std::runtime_error("floor: a field is no date");
    return {unsigned(integer(s.substr(6, 4))), unsigned(integer(s.substr(3, 2))), unsigned(integer(s.substr(0, 2)))};
}

} // namespace detail

// The records of a "Morvinta" invoice file (lines of at least 27 ";"-separated fields whose
// first is 1, 2 or 3); other lines are left out.
inline std::vector<InvoiceLine> readInvoiceLines(const QByteArray &file)
{
    std::vector<InvoiceLine> lines;
    // The fields are views into `file`, so each is converted or copied into the InvoiceLine before
    // the next line is read.
    const std::string_view all(file.constData(), std::size_t(file.size()));
    // Reused across lines so its capacity is kept.
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(at, end - at);
        // A file without a final newline still yields its last line, since end then becomes the
        // size.
        at = end + 1;
        // Strips the carriage return of CRLF line ends so the last field carries no stray byte.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || (line[0] != '1' && line[0] != '2' && line[0] != '3'))
            continue;
        fields.clear();
        // Splits on every semicolon and keeps empty fields: "a;;b" gives three fields, and a
        // trailing semicolon adds an empty last one. At npos, substr takes the rest of the line.
        for (std::size_t from = 0;;) {
            const std::size_t semicolon = line.find(';', from);
            fields.push_back(line.substr(from, semicolon - from));
            if (semicolon == std::string_view::npos)
                break;
            from = semicolon + 1;
        }
        // Only lines that passed the first-character test reach this check, so a short line
        // starting with 1, 2 or 3 stops the whole read rather than being skipped.
        if (fields.size() < 27)
            throw std::runtime_error("floor: a record of fewer than 27 fields");
        // Field numbers are 1-based, as in the record's layout.
        const auto field = [&](int n) { return fields[std::size_t(n - 1)]; };
        InvoiceLine l;
        l.supplier = detail::integer(field(3));
        l.invoice = detail::integer(field(4));
        l.product = detail::integer(field(7));
        l.edition = detail::integer(field(10));
        l.remessa = detail::integer(field(14));
        l.price = detail::amount(field(17));
        l.discount = detail::amount(field(18));
        l.launch = detail::date(field(19));
        l.recall = detail::date(field(20));
        l.subject = detail::integer(field(24));
        detail::appendUtf8(l.barcode, field(6));
        detail::appendUtf8(l.name, field(9));
        detail::appendUtf8(l.title, field(12));
        detail::appendUtf8(l.cover, field(13));
        detail::appendUtf8(l.kind, field(21));
        std::string_view picture = field(27);   // the file name alone
        // Either separator is accepted, so a picture of "capas\x.jpg" keeps "x.jpg".
        const std::size_t slash = picture.find_last_of("/\\");
        if (slash != std::string_view::npos)
            picture.remove_prefix(slash + 1);
        detail::appendUtf8(l.picture, picture);
        lines.push_back(std::move(l));
    }
    return lines;
}

// The import's statements through the bare client, prepared once.
class InvoiceFloor
{
public:
    // Must equal both the number of placeholders withKeys appends and forEachBatch's stride, which
    // fills exactly this many parameters each run.
    static constexpr unsigned kBatch = 100;   // product numbers a query

    // Parameters of the batched statements: m_onInvoice takes the invoice number, the supplier
    // code, then 100 product numbers; m_products takes the supplier code, then 100 product
    // numbers.
    explicit InvoiceFloor(BareClient &client)
        : m_client(client),
          m_subjects(client, "SELECT CODIGO FROM ASSUNTO"),
          m_onInvoice(client, withKeys("SELECT P.CODIGOF, E.CODIGOF, N.FECHADA FROM PRODUTO P "
                                       "LEFT JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                                       "LEFT JOIN EDICAO E ON E.PRODUTO_ID = P.ID "
                                       "LEFT JOIN NOTA_ITEM I ON I.EDICAO_ID = E.ID "
                                       "LEFT JOIN NOTA N ON N.ID = I.NOTA_ID "
                                       "WHERE N.CODIGOF = ? AND F.CODIGO = ? AND P.CODIGOF IN (")
                                  .c_str()),
          m_products(client, withKeys("SELECT P.CODIGOF, D.CODIGO, U.CODIGO, G.CODIGO, A.CODIGO, P.CODIGO, P.ID, "
                                      "P.NOME, P.FORNECEDOR_ID, P.EDITORA_ID, P.AUTOR_ID, P.ASSUNTO_ID, P.GRUPO_ID, "
                                      "P.CODIGO_BARRAS, P.ISBN, P.PRECO, P.DESCONTO, P.MINIMO, P.LOCALIZACAO "
                                      "FROM PRODUTO P "
                                      "LEFT JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                                      "LEFT JOIN EDITORA D ON D.ID = P.EDITORA_ID "
                                      "LEFT JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                                      "LEFT JOIN GRUPO G ON G.ID = P.GRUPO_ID "
                                      "LEFT JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
                                      "WHERE F.CODIGO = ? AND P.CODIGOF IN (")
                                 .c_str()),
          m_registers{{{client, "SELECT ID, NOME FROM FORNECEDOR WHERE CODIGO = ?"},
                       {client, "SELECT ID, NOME FROM EDITORA WHERE CODIGO = ?"},
                       {client, "SELECT ID, NOME FROM AUTOR WHERE CODIGO = ?"},
                       {client, "SELECT ID, NOME FROM GRUPO WHERE CODIGO = ?"},
                       {client, "SELECT ID, NOME FROM ASSUNTO WHERE CODIGO = ?"}}},
          m_header(client, "SELECT FIRST 1 ID, CODIGO FROM NOTA WHERE CODIGOF = ? AND EMISSAO = ? AND FECHADA = ? "
                           "ORDER BY EMISSAO DESC"),
          m_keys{{{client, "SELECT GEN_ID(SEQ_NOTA, CAST(? AS INTEGER)) FROM RDB$DATABASE"},
                  {client, "SELECT GEN_ID(SEQ_PRODUTO, CAST(? AS INTEGER)) FROM RDB$DATABASE"},
                  {client, "SELECT GEN_ID(SEQ_EDICAO, CAST(? AS INTEGER)) FROM RDB$DATABASE"},
                  {client, "SELECT GEN_ID(SEQ_NOTA_ITEM, CAST(? AS INTEGER)) FROM RDB$DATABASE"}}},
          m_codes{{{client, "SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM NOTA"},
                   {client, "SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM PRODUTO"},
                   {client, "SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM EDICAO"}}},
          m_insertInvoice(client, "INSERT INTO NOTA (ID, CODIGO, CODIGOF) VALUES (?, ?, ?)"),
          m_insertProduct(client, "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                                  "ASSUNTO_ID, GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, LOCALIZACAO) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_updateProduct(client, "UPDATE PRODUTO SET CODIGOF = ?, NOME = ?, FORNECEDOR_ID = ?, EDITORA_ID = ?, "
                                  "AUTOR_ID = ?, ASSUNTO_ID = ?, GRUPO_ID = ?, CODIGO_BARRAS = ?, ISBN = ?, PRECO = ?, "
                                  "DESCONTO = ?, MINIMO = ?, LOCALIZACAO = ? WHERE ID = ?"),
          m_insertEdition(client, "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, "
                                  "CODIGO_BARRAS, ISBN, PRECO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, "
                                  "CAPA, OBSERVACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_insertItem(client, "INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (?, ?, ?, ?, ?)")
    {
    }

    // Marks the lines already on an invoice of their number and whether their subject is
    // registered.
    void check(std::vector<InvoiceLine> &lines)
    {
        // A single read-only transaction serves all of check's queries and is committed before the
        // lines' flags are set.
        Firebird::ITransaction *tr = m_client.beginReadOnly();
        std::set<std::int64_t> subjects;
        // Every subject code is read once into a set rather than queried per line.
        m_subjects.each(tr, [&](const unsigned char *) { subjects.insert(m_subjects.integer(0)); });
        // by invoice number and supplier: the product numbers, each once
        std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> groups;
        // Drops repeated (invoice, supplier, product) triples so each product number goes to the
        // server once per group.
        std::set<std::array<std::int32_t, 3>> seen;
        for (const InvoiceLine &l : lines)
            if (seen.insert({invoiceNumber(l), l.supplier, l.product}).second)
                groups[{invoiceNumber(l), l.supplier}].push_back(l.product);
        std::set<std::array<std::int32_t, 4>> found;   // invoice, supplier, product, edition
        for (const auto &[group, products] : groups) {
            // Parameters 0 and 1 stay bound across the group's batches, since forEachBatch only
            // rebinds from parameter 2 on.
            m_onInvoice.setInteger(0, group.first);
            m_onInvoice.setInteger(1, group.second);
            forEachBatch(m_onInvoice, 2, products, tr, [&] {
                // Rows with a null edition mark nothing. The key takes the invoice and supplier
                // from the group, because the query returns neither.
                if (!m_onInvoice.isNull(1))
                    found.insert({group.first, group.second, std::int32_t(m_onInvoice.integer(0)),
                                  std::int32_t(m_onInvoice.integer(1))});
            });
        }
        tr->commit(&m_client.status());
        for (InvoiceLine &l : lines) {
            // A line is an error only when its exact edition of that product is already on an
            // invoice of the same number and supplier; another edition of the same product passes.
            l.error = found.count({invoiceNumber(l), l.supplier, l.product, l.edition}) > 0;
            l.subjectRegistered = subjects.count(l.subject) > 0;
        }
    }

    // Writes the lines without error as the import does; the items written.
    int write(const std::vector<InvoiceLine> &lines, unsigned year, unsigned month, unsigned day)
    {
        // Pointers into `lines`, which must stay unchanged until write returns.
        std::vector<const InvoiceLine *> rows;
        for (const InvoiceLine &l : lines)
            if (!l.error)
                rows.push_back(&l);
        // With nothing to write, no transaction is started.
        if (rows.empty())
            return 0;

        // what the write needs to know, read first; each register's code once
        Firebird::ITransaction *reading = m_client.beginReadOnly();
        std::array<std::unordered_map<std::int32_t, std::int64_t>, 5> registerIds;
        // Looks each register code up once and caches its id. Whenever run does not report exactly
        // one row, the write throws before any writing transaction begins.
        const auto registerId = [&](int which, std::int32_t code) {
            const auto [at, isNew] = registerIds[std::size_t(which)].try_emplace(code, 0);
            if (isNew) {
                TypedStatement &st = m_registers[std::size_t(which)];
                st.setInteger(0, code);
                if (st.run(reading) != 1)
                    throw std::runtime_error("floor: a register's code is not registered");
                at->second = st.integer(0);
            }
            return at->second;
        };
        struct Stored
        {
            // Filled from m_products' columns: 6 is the id, 8–12 the register ids, 15–17 price,
            // discount and minimum, and 7, 13, 14 and 18 the texts.
            std::int64_t id, supplier, publisher, author, subject, group, price, discount, minimum;
            std::string name, barcode, isbn, place;
        };
        std::map<std::pair<std::int32_t, std::int32_t>, Stored> registered;   // by supplier code, product number
        std::map<std::int32_t, std::vector<std::int32_t>> bySupplier;
        std::set<std::pair<std::int32_t, std::int32_t>> seen;
        for (const InvoiceLine *l : rows)
            if (seen.insert({l->supplier, l->product}).second)
                bySupplier[l->supplier].push_back(l->product);
        for (const auto &[supplier, products] : bySupplier) {
            // Caches the supplier's id now, because the writing loop reads it with at(), which
            // throws for a code not cached.
            registerId(0, supplier);
            m_products.setInteger(0, supplier);
            // A structured binding cannot be captured directly before C++20, hence the
            // init-capture of supplier.
            forEachBatch(m_products, 1, products, reading, [&, supplier = supplier] {
                const TypedStatement &p = m_products;
                // try_emplace keeps the first row of a key should the same product come back
                // twice.
                registered.try_emplace({supplier, std::int32_t(p.integer(0))},
                                       Stored{p.integer(6), p.integer(8), p.integer(9), p.integer(10), p.integer(11),
                                              p.integer(12), p.integer(15), p.integer(16), p.integer(17),
                                              std::string(p.text(7)), std::string(p.text(13)), std::string(p.text(14)),
                                              std::string(p.text(18))});
            });
        }
        // the day's open invoice of each number, or a new one
        std::map<std::int32_t, std::pair<std::int64_t, bool>> invoices;   // its key, and whether it is new
        int newInvoices = 0, newProducts = 0;
        for (const InvoiceLine *l : rows) {
            // One lookup per invoice number; its result serves every later line of that number.
            if (invoices.count(invoiceNumber(*l)))
                continue;
            m_header.setInteger(0, invoiceNumber(*l));
            // Only an invoice of the given day with FECHADA 'N' is reused; otherwise a new invoice
            // is counted.
            m_header.setDate(1, year, month, day);
            m_header.setText(2, "N");
            const bool found = m_header.run(reading) == 1;
            // A new invoice's key stays 0 until the writing loop assigns one from the block.
            invoices[invoiceNumber(*l)] = {found ? m_header.integer(0) : 0, !found};
            newInvoices += found ? 0 : 1;
        }
        std::set<std::pair<std::int32_t, std::int32_t>> created;
        for (const InvoiceLine *l : rows)
            if (!registered.count({l->supplier, l->product}) && created.insert({l->supplier, l->product}).second) {
                ++newProducts;
                registerId(4, l->subjectRegistered ? l->subject : 1);
            }
        const int n = int(rows.size());
        // Keys are reserved in advance for exactly the counts found, so the writing loop only
        // counts them up; editions and items take one key per row.
        std::int64_t invoiceKey = newInvoices ? block(0, newInvoices, reading) : 0;
        std::int64_t productKey = newProducts ? block(1, newProducts, reading) : 0;
        std::int64_t editionKey = block(2, n, reading), itemKey = block(3, n, reading);
        // Codes start at the table's highest code plus one, or at 1 on an empty table, and are
        // then numbered locally.
        std::int64_t invoiceCode = newInvoices ? nextCode(0, reading) : 0;
        std::int64_t productCode = newProducts ? nextCode(1, reading) : 0;
        std::int64_t editionCode = nextCode(2, reading);
        // Code 1 of publisher, author and group is looked up even when no product is new, so each
        // of those registers needs that code for any write.
        const std::int64_t publisher = registerId(1, 1), author = registerId(2, 1), group = registerId(3, 1);
        reading->commit(&m_client.status());

        // All inserts and updates go into this one transaction, committed once at the end.
        Firebird::ITransaction *tr = m_client.beginReadCommitted();
        std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t> productOf;
        int item = 0;
        for (const InvoiceLine *l : rows) {
            // A reference into the map: the first line of a new invoice number inserts the invoice
            // and stores its key there, so later lines of that number reuse it.
            auto &[invoiceId, isNew] = invoices[invoiceNumber(*l)];
            if (isNew) {
                invoiceId = invoiceKey++;
                m_insertInvoice.setInteger(0, invoiceId);
                m_insertInvoice.setInteger(1, invoiceCode++);
                m_insertInvoice.setInteger(2, invoiceNumber(*l));
                m_insertInvoice.run(tr);
                isNew = false;
            }
            const std::pair<std::int32_t, std::int32_t> key{l->supplier, l->product};
            // The product's barcode is cut to 13 characters, while the edition below keeps the
            // full one.
            const std::string_view barcode = std::string_view(l->barcode).substr(0, 13);
            const std::int64_t supplier = registerIds[0].at(l->supplier);
            auto product = productOf.find(key);
            std::string_view isbn;
            // Only the first line of each (supplier, product) inserts or updates the product;
            // later lines reuse its key from productOf.
            if (product == productOf.end()) {
                const auto stored = registered.find(key);
                if (stored != registered.end()) {
                    const Stored &s = stored->second;
                    product = productOf.emplace(key, s.id).first;
                    isbn = s.isbn;
                    // Only these five values are compared. The update keeps the stored publisher,
                    // author, subject, group, ISBN, minimum and place.
                    if (s.name != l->name || s.barcode != barcode || s.price != l->price || s.discount != l->discount
                        || s.supplier != supplier) {
                        TypedStatement &u = m_updateProduct;
                        u.setInteger(0, l->product);
                        u.setText(1, l->name);
                        u.setInteger(2, supplier);
                        u.setInteger(3, s.publisher);
                        u.setInteger(4, s.author);
                        u.setInteger(5, s.subject);
                        u.setInteger(6, s.group);
                        u.setText(7, barcode);
                        u.setText(8, s.isbn);
                        // Amounts are passed as ten-thousandths with an exponent of -4.
                        u.setScaled(9, l->price, -4);
                        u.setScaled(10, l->discount, -4);
                        u.setInteger(11, s.minimum);
                        u.setText(12, s.place);
                        u.setInteger(13, s.id);
                        u.run(tr);
                    }
                } else {
                    // A new product gets code 1's publisher, author and group, an empty ISBN and
                    // place, and a minimum of 0.
                    product = productOf.emplace(key, productKey++).first;
                    TypedStatement &p = m_insertProduct;
                    p.setInteger(0, product->second);
                    p.setInteger(1, productCode++);
                    p.setInteger(2, l->product);
                    p.setText(3, l->name);
                    p.setInteger(4, supplier);
                    p.setInteger(5, publisher);
                    p.setInteger(6, author);
                    p.setInteger(7, registerIds[4].at(l->subjectRegistered ? l->subject : 1));
                    p.setInteger(8, group);
                    p.setText(9, barcode);
                    p.setText(10, "");
                    p.setScaled(11, l->price, -4);
                    p.setScaled(12, l->discount, -4);
                    p.setInteger(13, 0);
                    p.setText(14, "");
                    p.run(tr);
                }
            }
            TypedStatement &e = m_insertEdition;
            // Each row gets its own edition, even when several rows share a product.
            const std::int64_t edition = editionKey++;
            e.setInteger(0, edition);
            e.setInteger(1, editionCode++);
            e.setInteger(2, l->edition);
            e.setInteger(3, product->second);
            e.setText(4, l->title);
            e.setText(5, l->cover);
            e.setText(6, l->barcode);
            e.setText(7, isbn);
            e.setScaled(8, l->price, -4);
            e.setDate(9, l->launch[0], l->launch[1], l->launch[2]);
            e.setDate(10, l->recall[0], l->recall[1], l->recall[2]);
            e.setText(11, l->kind);
            e.setInteger(12, invoiceId);
            e.setText(13, l->picture);
            e.setText(14, "");
            e.run(tr);
            TypedStatement &i = m_insertItem;
            i.setInteger(0, itemKey++);
            // Item numbers run 1, 2, 3 and so on over the whole write, across invoices, so the
            // final value is the row count returned.
            i.setInteger(1, ++item);
            i.setInteger(2, l->remessa);
            i.setInteger(3, invoiceId);
            i.setInteger(4, edition);
            i.run(tr);
        }
        tr->commit(&m_client.status());
        return item;
    }

private:
    // Appends kBatch comma-separated placeholders and closes the IN list, giving "IN (?,?,...,?)"
    // with 100 marks.
    static std::string withKeys(const char *sql)
    {
        std::string out = sql;
        for (unsigned i = 0; i < kBatch; ++i)
            out += i ? ",?" : "?";
        return out + ")";
    }

    // Numbers below 1, zero included, count as invoice 1.
    static std::int32_t invoiceNumber(const InvoiceLine &l) { return l.invoice < 1 ? 1 : l.invoice; }

    // `keys` a hundred at a time into the parameters from `first` on (the last batch repeats
    // its last key), `row()` called for each row read.
    template <class F>
    void forEachBatch(TypedStatement &st, unsigned first, const std::vector<std::int32_t> &keys,
                      Firebird::ITransaction *tr, F &&row)
    {
        // Example: 230 keys run three times; the third run binds keys 200–229, then repeats the
        // last key in the remaining 70 places. A repeated value in an IN list adds no row, and an
        // empty list runs nothing.
        for (std::size_t from = 0; from < keys.size(); from += kBatch) {
            for (unsigned i = 0; i < kBatch; ++i)
                st.setInteger(first + i, keys[std::min(from + i, keys.size() - 1)]);
            st.each(tr, [&](const unsigned char *) { row(); });
        }
    }

    // The first of `count` keys of a generator (m_keys' order: invoice, product, edition, item).
    std::int64_t block(int which, int count, Firebird::ITransaction *tr)
    {
        TypedStatement &st = m_keys[std::size_t(which)];
        st.setInteger(0, count);
        st.run(tr);
        // GEN_ID adds `count` and returns the new value, so the block starts count − 1 below it: a
        // generator at 500 asked for 3 returns 503, and the block is 501–503.
        return st.integer(0) - count + 1;
    }

    // Index into m_codes: 0 is invoice, 1 product, 2 edition.
    std::int64_t nextCode(int which, Firebird::ITransaction *tr)
    {
        TypedStatement &st = m_codes[std::size_t(which)];
        st.run(tr);
        return st.integer(0);
    }

    BareClient &m_client;
    TypedStatement m_subjects, m_onInvoice, m_products;
    // by code: supplier, publisher, author, group, subject
    std::array<TypedStatement, 5> m_registers;
    TypedStatement m_header;
    std::array<TypedStatement, 4> m_keys;
    std::array<TypedStatement, 3> m_codes;
    TypedStatement m_insertInvoice, m_insertProduct, m_updateProduct, m_insertEdition, m_insertItem;
};

} // namespace bench
