/*
 * Reads the program's mask strings for two uses: apply lays a stored value into a mask for
 * display, and toInputMask rewrites the mask in QLineEdit syntax. Both first call split, which
 * separates the pattern from the trailing literal flag and blank character. The format helpers
 * pick one of the header's masks, by value length where there are two, and pass it to apply.
 */
#include "common/masks.h"

namespace velto::masks {

namespace {

// Defaults for a mask with no ";" fields: the whole text is the pattern, literals are kept, and
// "_" is the blank.
struct MaskParts
{
    QStringView pattern;
    bool keepsLiterals = true;
    QChar blank = u'_';
};

MaskParts split(QStringView mask)
{
    MaskParts parts{mask};
    // The last two ";"-fields (when present) are the literal flag and the blank character.
    const qsizetype last = mask.lastIndexOf(u';');
    if (last < 0 || (last > 0 && mask[last - 1] == u'\\'))
        return parts;
    const qsizetype flag = mask.left(last).lastIndexOf(u';');
    // For "999.999.999-99;0; " the two ";" are two apart, giving the pattern "999.999.999-99",
    // literals dropped and the blank " ". With a single field, as in "99;_", only the blank is
    // read.
    if (flag >= 0 && last - flag == 2) {
        parts.pattern = mask.left(flag);
        parts.keepsLiterals = mask[flag + 1] != u'0';
    } else {
        parts.pattern = mask.left(last);
    }
    if (last + 1 < mask.size())
        parts.blank = mask[last + 1];
    return parts;
}

bool isPlaceholder(QChar c)
{
    switch (c.unicode()) {
    case u'0': case u'9': case u'#':
    case u'A': case u'a': case u'L': case u'l': case u'C': case u'c':
        return true;
    default:
        return false;
    }
}

} // namespace

// With Cep and "01310100", five digits fill "99999", the "-" is inserted without consuming a value
// character, and the rest gives "01310-100". With a "1" flag, as in Date, the value's own "/" is
// skipped at each literal.
QString apply(QStringView mask, QStringView value)
{
    const MaskParts parts = split(mask);
    QString out;
    qsizetype next = 0;
    enum class Case { Keep, Upper, Lower } letterCase = Case::Keep;

    for (qsizetype i = 0; i < parts.pattern.size(); ++i) {
        QChar c = parts.pattern[i];
        if (c == u'>' || c == u'<') {
            // "<>" turns case conversion off again.
            if (c == u'<' && i + 1 < parts.pattern.size() && parts.pattern[i + 1] == u'>') {
                letterCase = Case::Keep;
                ++i;
            } else {
                letterCase = c == u'>' ? Case::Upper : Case::Lower;
            }
            continue;
        }
        if (c == u'!')
            continue;
        if (c == u'\\' && i + 1 < parts.pattern.size()) {
            c = parts.pattern[++i];
        } else if (isPlaceholder(c)) {
            if (next < value.size()) {
                QChar v = value[next++];
                if (letterCase == Case::Upper)
                    v = v.toUpper();
                else if (letterCase == Case::Lower)
                    v = v.toLower();
                out += v;
            } else {
                out += parts.blank;
            }
            continue;
        } else if (c == u'_') {
            c = u' ';
        }
        out += c;
        if (parts.keepsLiterals && next < value.size())
            ++next;   // the stored value carries this literal too
    }
    // Characters beyond the mask are appended: PhonePrint with "11987654321" gives "11 9876
    // 54321".
    out += value.mid(qMin(next, value.size()));
    return out;
}

QString toInputMask(QStringView mask)
{
    const MaskParts parts = split(mask);
    QString out;
    for (qsizetype i = 0; i < parts.pattern.size(); ++i) {
        const QChar c = parts.pattern[i];
        switch (c.unicode()) {
        // The program's required "0" and optional "9" map to Qt's "9" and "0". L, A and C map to
        // Qt's A, N and X, with lower case staying optional.
        case u'0': out += u'9'; break;
        case u'9': out += u'0'; break;
        case u'L': out += u'A'; break;
        case u'l': out += u'a'; break;
        case u'A': out += u'N'; break;
        case u'a': out += u'n'; break;
        case u'C': out += u'X'; break;
        case u'c': out += u'x'; break;
        case u'#': out += u'#'; break;
        case u'!': break;
        case u'>': case u'<':
            if (c == u'<' && i + 1 < parts.pattern.size() && parts.pattern[i + 1] == u'>') {
                out += u'!';
                ++i;
            } else {
                out += c;
            }
            break;
        default: {
            QChar literal = c;
            if (c == u'\\' && i + 1 < parts.pattern.size())
                literal = parts.pattern[++i];
            else if (c == u'_')
                literal = u' ';
            // Characters with a meaning in Qt's masks are escaped to stay literal.
            if (QStringView(u"AaNnXx90Dd#HhBb><!;[]{}\\").contains(literal))
                out += u'\\';
            out += literal;
        }
        }
    }
    // Qt's mask takes only the blank after ";"; the literal flag has no counterpart there and is
    // dropped.
    out += u';';
    out += parts.blank;
    return out;
}

QString formatDocument(QStringView value)
{
    if (value.size() == 11)
        return apply(Cpf, value);
    if (value.size() == 14)
        return apply(Cnpj, value);
    return value.toString();
}

QString formatPhone(QStringView value)
{
    if (value.size() == 10)
        return apply(Phone10, value);
    if (value.size() == 11)
        return apply(Phone11, value);
    return value.toString();
}

QString formatPhonePrint(QStringView value)
{
    return apply(PhonePrint, value);
}

QString formatCep(QStringView value)
{
    return apply(Cep, value);
}

} // namespace velto::masks
