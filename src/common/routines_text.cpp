/*
 * Implements the shared text helpers: trimControl() and splitLines() wrap the header's inline view
 * functions, and the Portuguese-named routines pad, cut, filter and split text for the windows,
 * several of them trimming through trimControl() first. PegarCampo and CarregarArquivoTexto report
 * failure by throwing velto::Error.
 */
#include "common/routines_text.h"

#include "common/error.h"

#include <QFile>

namespace velto {

QString trimControl(QStringView text)
{
    return trimmedControl(text).toString();
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    forEachLine(text, [&lines](QStringView line) { lines << line.toString(); });
    return lines;
}

} // namespace velto

void AdicionarCondicao(bool Adicionar, QString &Condicao, const QString &Texto)
{
    if (!Adicionar)
        return;
    // Condicao grows in place: starting empty, "A " then "B " give "WHERE A AND B ".
    Condicao += Condicao.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral("AND ");
    Condicao += Texto;
}

QString CompletarDireita(const QString &Texto, int Tamanho)
{
    return Texto.leftJustified(Tamanho, u' ');
}

QString CompletarEsquerda(const QString &Texto, int Tamanho)
{
    return Texto.rightJustified(Tamanho, u' ');
}

QString ZerosEsquerda(const QString &Texto, int Tamanho)
{
    // A zero or negative width gives empty text.
    if (Tamanho <= 0)
        return {};
    const QString padded = velto::trimControl(Texto).rightJustified(Tamanho, u'0');
    // For example "1234" to width 3 gives "234", and "7" gives "007".
    return padded.right(Tamanho);
}

// A reader takes every field of a line in turn: the piece is found without splitting the line.
QString PegarCampo(const QString &Linha, int Numero, QChar Separador)
{
    qsizetype inicio = 0;
    // Each pass moves inicio past one more separator: for Numero 3 on "a;b;c" it goes 0, 2, 4, the
    // start of "c".
    for (int i = 1; i < Numero && !Linha.isEmpty(); ++i) {
        inicio = Linha.indexOf(Separador, inicio);
        if (inicio < 0)
            break;
        ++inicio;
    }
    // A Numero below 1, an empty line or a field past the last separator throws; the message
    // counts fields from 0.
    if (Numero < 1 || Linha.isEmpty() || inicio < 0)
        throw velto::Error(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Numero - 1));
    qsizetype fim = Linha.indexOf(Separador, inicio);
    if (fim < 0)
        fim = Linha.size();
    return velto::trimControl(QStringView(Linha).sliced(inicio, fim - inicio));
}

int ContarCaractere(const QString &Texto, QChar Caractere)
{
    return int(Texto.count(Caractere));
}

QString SomenteNumeros(const QString &Texto)
{
    QString digits;
    for (QChar c : Texto) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

QString RemoverAcentos(const QString &Texto)
{
    static const QString from = QStringLiteral(
        "àèìòùâêîôûãõáéíóúäëïöüçÀÈÌÒÙÂÊÎÔÛÃÕÁÉÍÓÚÄËÏÖÜÇªº\";|");
    static const QString to = QStringLiteral(
        "aeiouaeiouaoaeiouaeioucAEIOUAEIOUAOAEIOUAEIOUC.. , ");

    QString text = velto::trimControl(Texto);
    // The table mapping comes first, then any character outside printable ASCII becomes a blank,
    // so an accented letter missing from the table turns into a blank.
    for (QChar &c : text) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to[at];
        if (c.unicode() < 32 || c.unicode() > 126)
            c = u' ';
    }
    QString collapsed;
    collapsed.reserve(text.size());
    for (QChar c : text) {
        // Runs of blanks collapse to one; blanks that the mapping made at the ends stay.
        if (c == u' ' && collapsed.endsWith(u' '))
            continue;
        collapsed += c;
    }
    return collapsed;
}

void CarregarArquivoTexto(const QString &Arquivo, QStringList &Lista)
{
    QFile file(Arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw velto::Error(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(Arquivo));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw velto::Error(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(Arquivo));
    // Zero bytes go before the Latin-1 reading, so no line holds one.
    bytes.removeIf([](char b) { return b == 0; });
    Lista = velto::splitLines(QString::fromLatin1(bytes));
}
