/*
 * Builds cover file paths and web addresses from an edition's CAPA and the configured covers
 * folder, and checks downloaded bytes. folder and fileName each clean one part, and path joins
 * them with ".jpg" only when both are non-empty. pathOf and existingFolder take the folder from
 * dmA. serviceUrl and folderUrl share withScheme and percent-encoding, and isCompleteJpeg tests
 * the JPEG markers before decoding.
 */
#include "registers/covers/coverstore.h"

#include "common/error.h"
#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>

namespace velto::covers {

QString folder(const QString &pastaCapa)
{
    QString f = pastaCapa.trimmed();
    // size() > 1 keeps a lone "/" or "\" as a root folder instead of emptying it.
    while (f.size() > 1 && (f.endsWith(u'\\') || f.endsWith(u'/')))
        f.chop(1);
    return f;
}

QString fileName(const QString &capa)
{
    QString name = capa.trimmed();
    name.replace(u'\\', u'/');
    // Only the text after the last separator is kept, so "a\..\x" gives "x" and a name can never
    // point outside the folder.
    name = name.section(u'/', -1);
    name.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
    name = name.trimmed();
    // A bare "." or ".." would name the folder itself or its parent, so it yields an empty name
    // and therefore no path.
    if (name == u"." || name == u"..")
        return {};
    return name;
}

QString path(const QString &pastaCapa, const QString &capa)
{
    const QString dir = folder(pastaCapa);
    const QString name = fileName(capa);
    if (dir.isEmpty() || name.isEmpty())
        return {};
    return QDir(dir).filePath(name + QStringLiteral(".jpg"));
}

QString pathOf(const DataSet &editions)
{
    // No settings, a closed dataset or no current row (recNo() < 0) gives no path.
    if (!dmA || !editions.isActive() || editions.recNo() < 0)
        return {};
    return path(dmA->PastaCapa, editions.fieldByName(QStringLiteral("CAPA")).asString());
}

QString existingFolder()
{
    const QString dir = folder(dmA ? dmA->PastaCapa : QString());
    if (dir.isEmpty())
        throw Error(QStringLiteral("A pasta das capas não está configurada (Arquivo, Configurar Sistema)."));
    if (!QFileInfo(dir).isDir())
        throw Error(QStringLiteral("A pasta das capas não existe: %1").arg(dir));
    return dir;
}

namespace {
QString withScheme(const QString &host)
{
    QString h = host.trimmed();
    while (h.endsWith(u'/'))
        h.chop(1);
    if (!h.isEmpty() && !h.contains(QStringLiteral("://")))
        h.prepend(QStringLiteral("http://"));
    return h;
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QString serviceUrl(const QString &host, const QString &capa)
{
    const QString base = withScheme(host);
    if (base.isEmpty())
        return {};
    const QString name = capa.trimmed();
    // left(8) and mid(8, 4) take characters 1–8 and 9–12; a shorter name gives shorter or empty
    // parts, e.g. a 10-character name sends 2 characters as the edition.
    return base + QStringLiteral("/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=%1&numEdicao=%2")
                      .arg(encoded(name.left(8)), encoded(name.mid(8, 4)));
}

QString folderUrl(const QString &host, const QString &capa)
{
    const QString base = withScheme(host);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/capas/%1.jpg").arg(encoded(capa.trimmed()));
}

bool isCompleteJpeg(const QByteArray &data)
{
    if (!data.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return false;
    // some writers pad after the end marker
    qsizetype end = data.size();
    // Trailing NUL, LF and CR bytes are skipped before looking for the FF D9 end marker.
    while (end > 0 && (data[end - 1] == '\0' || data[end - 1] == '\n' || data[end - 1] == '\r'))
        --end;
    // end < 4 requires room for both the start and the end markers.
    if (end < 4 || data[end - 2] != '\xFF' || data[end - 1] != '\xD9')
        return false;
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "jpeg");
    // The markers can be present in a cut-off or corrupt file, so a full decode confirms the
    // picture.
    return !reader.read().isNull();
}

} // namespace velto::covers
