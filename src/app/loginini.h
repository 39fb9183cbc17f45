#pragma once

#include "app/inicio.h"

#include <QString>

namespace velto {

struct NetworkSettings;

// The connection defaults of the login: section "FB" of `arquivo` (keys "Server",
// "Database", "User", "Password"); a missing file or key takes the program's built-in
// default. Nothing is upper-cased here.
LoginValores LerLoginIni(const QString &arquivo);

// The shop's key file of the stored SMTP password: value "Chave" of section "Email" of
// `arquivo` (a relative path is taken from the ini's folder), else "Velto.chave" in the
// folder of the user's settings of the program.
QString LerArquivoChave(const QString &arquivo);

// The hosts of the postal-code and company-registry services and of the two cover sources:
// keys "CEP", "CNPJ", "CapaDistribuidor" and "CapaEditora" of section "Web" of `arquivo`,
// else the program's ini defaults.
void readWebServiceHosts(const QString &arquivo, NetworkSettings &settings);

// "Velto.ini" in the program's folder.
QString ArquivoIni();

} // namespace velto
