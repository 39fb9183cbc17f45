#pragma once

#include <QString>

#include <atomic>

// The postal-code (CEP) and company-registry (CNPJ) lookups shared by the person registers
// and the settings dialog: the check of the number, the request to the service of the
// network settings, the judgement of the answer, the values freed of line breaks and control
// characters and cut to the widths of the columns they fill, the confirmation text and the
// text for the clipboard. No widgets: the windows show the box, fill the clipboard and write
// the values.

namespace velto {

struct PostalCodeAnswer
{
    QString street;      // "logradouro", cut to 40
    QString district;    // "bairro", 20
    QString city;        // "localidade", 30
    QString state;       // "uf", 2
    QString clipboardText;

    // The text of the "Alterar" box.
    QString confirmationText() const;
};

// How the company answer is cut: the supplier and customer registers, the seller register
// (which cuts before trimming, and cuts the trade name and the complement too), and the
// settings dialog (which leaves the name whole).
enum class CompanyCuts { Register, Seller, Settings };

struct CompanyAnswer
{
    QString name;          // "nome"
    QString tradeName;     // "fantasia"
    QString street;        // "logradouro", 40
    QString number;        // "numero", 5
    QString complement;    // "complemento"
    QString district;      // "bairro", 20
    QString city;          // "municipio", 30
    QString state;         // "uf", 2
    QString postalCode;    // "cep", digits only, 8
    QString clipboardText;

    QString confirmationText() const;
};

// The digits of `postalCode`; throws velto::Error "Informar CEP com 8 dígitos" when there are
// not exactly 8.
QString postalCodeDigits(const QString &postalCode);
// The trimmed `registryNumber`; throws velto::Error "Informar CNPJ com 14 dígitos" when it is
// not 14 characters long (a CPF of 11 digits included).
QString companyNumber(const QString &registryNumber);

// Looks up the digits of `postalCode`, checked as above before any request. Throws
// velto::Error "Não encontrou CEP: " and the digits when the service says so (its "erro"
// member, or an empty answer) or fails (a time-out included), the failure's reason on a second
// line; velto::Abort once `cancel` is raised. A member missing from the answer counts as empty.
// Blocks its thread while the service is asked.
PostalCodeAnswer lookUpPostalCode(const QString &postalCode, const std::atomic_bool *cancel = nullptr);

// Looks up the trimmed `registryNumber`, checked as above before any request. Throws
// velto::Error "Não encontrou CNPJ: " and the number when the service says so (its "status"
// "ERROR", with its own message on a second line, or an empty answer) or fails; velto::Abort
// once `cancel` is raised.
CompanyAnswer lookUpCompany(const QString &registryNumber, CompanyCuts cuts, const std::atomic_bool *cancel = nullptr);

} // namespace velto
