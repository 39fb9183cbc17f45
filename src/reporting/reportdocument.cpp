/*
 * Stores each report page as a self-checking binary block in a temporary spool file and decodes
 * pages back on demand. Writer lays fields out little-endian. Each block is a 4-byte payload
 * length, a 16-bit qChecksum and the payload, and decodePage checks both before parsing with
 * Reader, which throws InvalidData on any overrun or out-of-range value. The native file is a
 * header (magic, version, title, font table, page count) followed by the spooled blocks copied
 * unchanged. load validates every block before spooling it and turns InvalidData into an Error
 * with a Portuguese message.
 */
#include "reporting/reportdocument.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace velto {

namespace {

constexpr char kMagic[8] = {'V', 'E', 'L', 'T', 'O', 'R', 'E', 'L'};
// load refuses any other version number.
constexpr quint32 kVersion = 1;

// Bounds the reader trusts; anything beyond is a damaged or hostile file.
constexpr quint32 kMaxText = 64 * 1024;          // bytes of one printed text
constexpr quint32 kMaxName = 1024;               // bytes of a title or font name
constexpr quint32 kMaxFonts = 1024;
// A page of a real report holds a few thousand texts and rules at most (a dense list on
// landscape paper: some 80 lines of 50 columns); a file beyond these is not one of ours.
constexpr quint32 kMaxPageItems = 20'000;         // texts, and rules, of one page in a file
// Checked in load before the payload is read, so a forged length cannot make it allocate more.
constexpr quint32 kMaxPageBytes = 4 * 1024 * 1024;
constexpr quint32 kMaxPages = 10'000'000;
constexpr double kMaxExtent = 10000;             // millimetres

// Used only inside this file; every public entry point converts it to Error.
struct InvalidData {};

class Writer
{
public:
    explicit Writer(QByteArray &out) : m_out(out) {}
    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v) { raw(qToLittleEndian(v)); }
    void u32(quint32 v) { raw(qToLittleEndian(v)); }
    void f64(double v)
    {
        // The double's bit pattern is copied unchanged, so reading it back yields exactly the same
        // value.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        raw(qToLittleEndian(bits));
    }
    // The length prefix counts UTF-8 bytes, which is what Reader::str bounds.
    void str(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        u32(quint32(utf8.size()));
        m_out.append(utf8);
    }

private:
    template<typename T> void raw(T v) { m_out.append(reinterpret_cast<const char *>(&v), sizeof v); }
    QByteArray &m_out;
};

// Reads a byte range, never past its end; every violation throws InvalidData.
class Reader
{
public:
    Reader(const char *data, qsizetype size) : m_p(data), m_end(data + size) {}
    bool atEnd() const { return m_p == m_end; }
    qsizetype left() const { return m_end - m_p; }
    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    double f64(double lo, double hi)
    {
        const quint64 bits = qFromLittleEndian<quint64>(take(8));
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // NaN and infinities fail here along with values outside [lo, hi].
        if (!std::isfinite(v) || v < lo || v > hi)
            throw InvalidData{};
        return v;
    }
    QString str(quint32 max)
    {
        // The length is checked against max first, then by take against the bytes remaining.
        const quint32 n = u32();
        if (n > max)
            throw InvalidData{};
        const char *p = take(n);
        return QString::fromUtf8(p, qsizetype(n));
    }

private:
    const char *take(qsizetype n)
    {
        // Every read goes through this check before any byte is touched.
        if (n < 0 || n > left())
            throw InvalidData{};
        const char *p = m_p;
        m_p += n;
        return p;
    }
    const char *m_p;
    const char *m_end;
};

QByteArray encodePage(const ReportPage &page)
{
    QByteArray payload;
    payload.reserve(64 + page.texts.size() * 48 + page.rules.size() * 40);
    Writer w(payload);
    w.f64(page.width);
    w.f64(page.height);
    w.u32(quint32(page.texts.size()));
    for (const ReportText &t : page.texts) {
        w.f64(t.x);
        w.f64(t.y);
        w.u8(quint8(t.anchor));
        // Fits in 16 bits because fontIndex stops at kMaxFonts (1024) fonts.
        w.u16(quint16(t.font));
        w.str(t.text);
    }
    w.u32(quint32(page.rules.size()));
    for (const ReportRule &r : page.rules) {
        w.f64(r.x1);
        w.f64(r.y1);
        w.f64(r.x2);
        w.f64(r.y2);
        w.f64(r.width);
    }
    QByteArray block;
    block.reserve(payload.size() + 6);
    Writer b(block);
    b.u32(quint32(payload.size()));
    // The checksum covers only the payload; the 6-byte head precedes it.
    b.u16(qChecksum(payload));
    block.append(payload);
    return block;
}

// `block` is a whole block (length, checksum, payload) already sized by its length field.
ReportPage decodePage(const QByteArray &block, int fontCount, quint32 maxItems = std::numeric_limits<quint32>::max())
{
    Reader head(block.constData(), block.size());
    const quint32 size = head.u32();
    const quint16 sum = head.u16();
    // The payload must fill the block exactly after the 6-byte head.
    if (qsizetype(size) != head.left())
        throw InvalidData{};
    const QByteArrayView payload(block.constData() + 6, size);
    if (qChecksum(payload) != sum)
        throw InvalidData{};

    Reader r(payload.data(), payload.size());
    ReportPage page;
    page.width = r.f64(1, kMaxExtent);
    page.height = r.f64(1, kMaxExtent);
    const quint32 texts = r.u32();
    // Bounding the count by the bytes left keeps reserve from being driven by a forged count: 230
    // bytes left allow at most 10 texts.
    if (texts > maxItems || texts > quint32(r.left() / 23))   // the smallest text record is 23 bytes
        throw InvalidData{};
    page.texts.reserve(texts);
    for (quint32 i = 0; i < texts; ++i) {
        ReportText t;
        t.x = r.f64(-kMaxExtent, kMaxExtent);
        t.y = r.f64(-kMaxExtent, kMaxExtent);
        const quint8 anchor = r.u8();
        if (anchor > quint8(TextAnchor::Center))
            throw InvalidData{};
        t.anchor = TextAnchor(anchor);
        t.font = r.u16();
        // Indices must point into the font table, which load reads before any page.
        if (t.font >= fontCount)
            throw InvalidData{};
        t.text = r.str(kMaxText);
        page.texts.append(std::move(t));
    }
    const quint32 rules = r.u32();
    // A rule record is five doubles, 40 bytes.
    if (rules > maxItems || rules > quint32(r.left() / 40))
        throw InvalidData{};
    page.rules.reserve(rules);
    for (quint32 i = 0; i < rules; ++i) {
        ReportRule rule;
        rule.x1 = r.f64(-kMaxExtent, kMaxExtent);
        rule.y1 = r.f64(-kMaxExtent, kMaxExtent);
        rule.x2 = r.f64(-kMaxExtent, kMaxExtent);
        rule.y2 = r.f64(-kMaxExtent, kMaxExtent);
        rule.width = r.f64(0, 100);
        page.rules.append(rule);
    }
    // Trailing bytes in a payload make it invalid.
    if (!r.atEnd())
        throw InvalidData{};
    return page;
}

QString spoolError()
{
    return QStringLiteral("Não foi possível gravar o relatório na pasta temporária %1.")
        .arg(QDir::toNativeSeparators(QDir::tempPath()));
}

// Reads exactly n bytes, never allocating more than what the device can still deliver.
QByteArray readExactly(QIODevice &in, qint64 n)
{
    // On random-access devices the size is checked up front. Sequential ones stop when a read
    // comes back empty, and 1 MiB chunks keep memory in step with the data actually delivered.
    if (!in.isSequential() && n > in.size() - in.pos())
        throw InvalidData{};
    QByteArray data;
    while (data.size() < n) {
        const QByteArray chunk = in.read(std::min<qint64>(n - data.size(), 1 << 20));
        if (chunk.isEmpty())
            throw InvalidData{};
        data.append(chunk);
    }
    return data;
}

quint32 readU32(QIODevice &in)
{
    const QByteArray b = readExactly(in, 4);
    return qFromLittleEndian<quint32>(b.constData());
}

QString readString(QIODevice &in, quint32 max)
{
    const quint32 n = readU32(in);
    if (n > max)
        throw InvalidData{};
    return QString::fromUtf8(readExactly(in, n));
}

} // namespace

ReportDocument::ReportDocument()
    : m_spool(QDir::tempPath() + QStringLiteral("/velto-relatorio-XXXXXX"))
{
    // Without a spool no page can be recorded, so construction fails with the temp folder named.
    if (!m_spool.open())
        throw Error(spoolError());
}

ReportDocument::~ReportDocument() = default;

int ReportDocument::fontIndex(const ReportFont &font)
{
    // An equal family and size reuses its index, so the table holds no duplicates.
    const qsizetype i = m_fonts.indexOf(font);
    if (i >= 0)
        return int(i);
    if (m_fonts.size() >= qsizetype(kMaxFonts))
        throw Error(QStringLiteral("O relatório usa fontes demais."));
    m_fonts.append(font);
    return int(m_fonts.size() - 1);
}

void ReportDocument::appendPage(const ReportPage &page)
{
    spoolBlock(encodePage(page));
}

void ReportDocument::spoolBlock(const QByteArray &block)
{
    // Appends at the end. The seek is needed because readBlock leaves the file position elsewhere.
    const qint64 at = m_spool.size();
    if (!m_spool.seek(at) || m_spool.write(block) != block.size())
        throw Error(spoolError());
    // Offsets and sizes stay parallel, and pageCount is taken from the offsets.
    m_offsets.append(at);
    m_sizes.append(qint32(block.size()));
}

QByteArray ReportDocument::readBlock(int index) const
{
    if (!m_spool.seek(m_offsets.at(index)))
        throw Error(spoolError());
    const QByteArray block = m_spool.read(m_sizes.at(index));
    if (block.size() != m_sizes.at(index))
        throw Error(spoolError());
    return block;
}

ReportPage ReportDocument::page(int index) const
{
    Q_ASSERT(index >= 0 && index < pageCount());
    // One decoded page is cached, so repeated calls for the same index skip the disk; callers get
    // a copy.
    if (index != m_cachedIndex) {
        try {
            // No item cap here: spool blocks come from encodePage or from loads already validated.
            m_cached = decodePage(readBlock(index), int(m_fonts.size()));
        } catch (const InvalidData &) {
            throw Error(spoolError());
        }
        m_cachedIndex = index;
    }
    return m_cached;
}

void ReportDocument::save(QIODevice &out) const
{
    QByteArray head;
    Writer w(head);
    head.append(kMagic, sizeof kMagic);
    w.u32(kVersion);
    // A UTF-16 unit takes at most 4 UTF-8 bytes, so 256 units stay within the kMaxName bytes that
    // load accepts.
    w.str(m_title.left(int(kMaxName / 4)));
    w.u32(quint32(m_fonts.size()));
    for (const ReportFont &f : m_fonts) {
        w.str(f.family.left(int(kMaxName / 4)));
        w.f64(f.pointSize);
    }
    w.u32(quint32(m_offsets.size()));
    bool ok = out.write(head) == head.size();
    // Blocks go out exactly as spooled, checksum included, without re-encoding.
    for (int i = 0; ok && i < pageCount(); ++i) {
        const QByteArray block = readBlock(i);
        ok = out.write(block) == block.size();
    }
    if (!ok)
        throw Error(QStringLiteral("Não foi possível gravar o relatório."));
}

void ReportDocument::save(const QString &fileName) const
{
    // QSaveFile writes aside and replaces the target only on commit, so a failed save leaves an
    // existing file intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível criar o arquivo %1").arg(QDir::toNativeSeparators(fileName)));
    save(file);
    if (!file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(fileName)));
}

std::unique_ptr<ReportDocument> ReportDocument::load(QIODevice &in)
{
    auto doc = std::make_unique<ReportDocument>();
    try {
        // Any InvalidData thrown in this block, from any step, becomes the single Portuguese
        // message below.
        if (readExactly(in, sizeof kMagic) != QByteArray(kMagic, sizeof kMagic))
            throw InvalidData{};
        if (readU32(in) != kVersion)
            throw InvalidData{};
        doc->m_title = readString(in, kMaxName);
        const quint32 fonts = readU32(in);
        if (fonts > kMaxFonts)
            throw InvalidData{};
        for (quint32 i = 0; i < fonts; ++i) {
            ReportFont f;
            f.family = readString(in, kMaxName);
            const QByteArray size = readExactly(in, 8);
            // Goes through Reader to reuse its finite and range check, 0.1 to 1000 points.
            f.pointSize = Reader(size.constData(), 8).f64(0.1, 1000);
            doc->m_fonts.append(f);
        }
        const quint32 pages = readU32(in);
        if (pages > kMaxPages)
            throw InvalidData{};
        for (quint32 i = 0; i < pages; ++i) {
            // Only the 6-byte head is read first, so the declared size is checked before the
            // payload is read.
            QByteArray block = readExactly(in, 6);
            const quint32 size = qFromLittleEndian<quint32>(block.constData());
            if (size > kMaxPageBytes)
                throw InvalidData{};
            block.append(readExactly(in, size));
            // The decoded page is discarded; it runs with the kMaxPageItems cap only to reject bad
            // blocks, and the raw block is what gets spooled.
            decodePage(block, int(doc->m_fonts.size()), kMaxPageItems);   // validates before keeping
            doc->spoolBlock(block);
        }
        // Data after the last page makes the file invalid.
        if (!in.atEnd())
            throw InvalidData{};
    } catch (const InvalidData &) {
        throw Error(QStringLiteral("O arquivo não é um relatório válido ou está danificado."));
    }
    return doc;
}

std::unique_ptr<ReportDocument> ReportDocument::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo %1").arg(QDir::toNativeSeparators(fileName)));
    try {
        return load(file);
    } catch (const Error &) {
        throw Error(QStringLiteral("O arquivo %1 não é um relatório válido ou está danificado.")
                            .arg(QDir::toNativeSeparators(fileName)));
    }
}

} // namespace velto
