#pragma once

#include <QString>

// Check digits of the Brazilian taxpayer numbers.

// True for 11 digits, not all equal, whose two mod-11 check digits fit; every other
// character (points, dash, blanks, letters) is ignored.
bool ValidarCPF(const QString &CPF);

// True for 14 characters after dropping "-", "." and "/", not all "0", each a digit or an
// upper-case letter other than F, I, O, Q and U, whose two check digits fit.
bool ValidarCNPJ(const QString &CNPJ);
