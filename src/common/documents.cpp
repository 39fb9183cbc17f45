/*
 * Validates CPF and CNPJ numbers by cleaning the text, rejecting wrong lengths and all-equal or
 * all-zero values, then recomputing both mod-11 check digits and comparing them with the last two.
 */
#include "common/documents.h"

#include "common/routines_text.h"

#include <array>

bool ValidarCPF(const QString &CPF)
{
    const QString digits = SomenteNumeros(CPF);
    if (digits.size() != 11 || digits.count(digits[0]) == 11)
        return false;

    std::array<int, 11> d{};
    for (int i = 0; i < 11; ++i)
        d[i] = digits[i].unicode() - u'0';

    // Weights run from count+1 down to 2; a remainder of 3 gives 11 - 3 = 8, and a remainder of 0
    // or 1 gives 0.
    auto checkDigit = [&d](int count) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += d[i] * (count + 1 - i);
        const int rest = sum % 11;
        return rest < 2 ? 0 : 11 - rest;
    };
    return d[9] == checkDigit(9) && d[10] == checkDigit(10);
}

bool ValidarCNPJ(const QString &CNPJ)
{
    QString text = CNPJ;
    text.remove(u'-').remove(u'.').remove(u'/');
    if (text.size() != 14 || text == QLatin1String("00000000000000"))
        return false;

    std::array<int, 14> v{};
    for (int i = 0; i < 14; ++i) {
        const char16_t c = text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = c >= u'A' && c <= u'Z' && !QStringView(u"FIOQU").contains(QChar(c));
        if (!digit && !letter)
            return false;
        // Letters count as their code minus '0', so 'A' is 17.
        v[i] = c - u'0';
    }

    static constexpr int Weights[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // The sum starts at weight 5 for 12 characters and at weight 6 for 13; a result of 10 or 11
    // becomes 0.
    auto checkValue = [&v](int count) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += v[i] * Weights[13 - count + i];
        const int c = 11 - sum % 11;
        return c >= 10 ? 0 : c;
    };
    return v[12] == checkValue(12) && v[13] == checkValue(13);
}
