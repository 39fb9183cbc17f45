#pragma once

#include <QString>

class QSettings;

namespace velto {

// Where the outside services are and how long to wait for them. The program loads them
// from the workstation's settings at start; tests point them at local fakes.
struct NetworkSettings
{
    QString mapsUrl = QStringLiteral("https://www.google.com");   // scheme and host of the maps site
    // Scheme and host of the postal-code and company-registry services; the program takes
    // them from Velto.ini or its ini defaults (section "Web").
    QString postalCodeUrl;
    QString companyRegistryUrl;
    // Scheme and host of the two cover sources, the distributor's image service and the
    // publisher's cover folder (Velto.ini, section "Web"); an empty one is not asked.
    QString coverServiceUrl;
    QString coverFolderUrl;
    QString extraCaFile;            // PEM file of certificates trusted besides the system's
    int connectTimeoutSeconds = 20;
    int timeoutSeconds = 60;        // web requests: the whole request; mail: no progress this long

    // Group "Rede": keys "Mapas", "CertificadosExtras", "TempoConexao", "TempoLimite";
    // missing keys keep the defaults above.
    static NetworkSettings load(const QSettings &settings);
};

const NetworkSettings &networkSettings();
void setNetworkSettings(const NetworkSettings &settings);

} // namespace velto
