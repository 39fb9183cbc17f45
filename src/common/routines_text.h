#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <type_traits>

// Plain text routines shared by every window: padding, field splitting, digit filtering,
// accent removal and the joining of SQL filter conditions. Positions count from 1.

// Appends a filter condition: "WHERE " before the first, "AND " before the others.
// Nothing happens when `Adicionar` is false. `Texto` should end in a blank or line break.
void AdicionarCondicao(bool Adicionar, QString &Condicao, const QString &Texto);

// `Texto` followed (or preceded) by blanks up to `Tamanho` characters; never cut.
QString CompletarDireita(const QString &Texto, int Tamanho);
QString CompletarEsquerda(const QString &Texto, int Tamanho);

// `Texto` trimmed, zeros put in front up to `Tamanho`, then its rightmost `Tamanho`
// characters (a longer text is cut on the left).
QString ZerosEsquerda(const QString &Texto, int Tamanho);

// The `Numero`-th piece of `Linha` split at every `Separador`, trimmed of blanks and
// control characters. A piece beyond the last throws velto::Error.
QString PegarCampo(const QString &Linha, int Numero, QChar Separador);

int ContarCaractere(const QString &Texto, QChar Caractere);

// Only the characters "0" to "9", in order.
QString SomenteNumeros(const QString &Texto);

// Plain printable ASCII: accents dropped, "ª"/"º" to ".", ";" to ",", the double quote,
// "|" and anything unprintable to a blank, runs of blanks to one.
QString RemoverAcentos(const QString &Texto);

// Replaces `Lista` with the lines of the file, its bytes read as Latin-1 and the bytes 0
// dropped; lines end at CR, LF or both. Throws velto::Error when the file cannot be read.
void CarregarArquivoTexto(const QString &Arquivo, QStringList &Lista);

namespace velto {
// Trims blanks and control characters (codes up to 32) from both ends.
QString trimControl(QStringView text);
// The same, as a view of `text`.
inline QStringView trimmedControl(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}
// Hands each line of `text` (a QStringView or a QByteArrayView) to `take` as a view: breaks at
// CR, LF or CR LF, and a break at the very end adds no empty line. The breaks are found with
// the library's vectorised search.
template<typename View, typename Take>
void forEachLine(View text, Take take)
{
    using Char = std::remove_cvref_t<decltype(text[0])>;
    qsizetype start = 0;
    qsizetype cr = text.indexOf(Char(u'\r'));
    qsizetype lf = text.indexOf(Char(u'\n'));
    while (cr >= 0 || lf >= 0) {
        const qsizetype at = cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf);
        take(text.sliced(start, at - start));
        start = at + 1;
        if (at == cr && lf == at + 1)
            ++start;
        if (cr >= 0 && cr < start)
            cr = text.indexOf(Char(u'\r'), start);
        if (lf >= 0 && lf < start)
            lf = text.indexOf(Char(u'\n'), start);
    }
    if (start < text.size())
        take(text.sliced(start));
}

// The lines of `text` as forEachLine() finds them.
QStringList splitLines(QStringView text);
} // namespace velto
