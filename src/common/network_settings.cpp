/*
 * Keeps one process-wide NetworkSettings, read by networkSettings() and replaced whole by
 * setNetworkSettings(); load() builds a fresh value whose missing keys keep the member defaults.
 */
#include "common/network_settings.h"

#include <QSettings>

namespace velto {

namespace {
NetworkSettings &current()
{
    // Built on first use, so a read before setNetworkSettings() sees the defaults.
    static NetworkSettings settings;
    return settings;
}
} // namespace

NetworkSettings NetworkSettings::load(const QSettings &settings)
{
    NetworkSettings s;
    s.mapsUrl = settings.value(QStringLiteral("Rede/Mapas"), s.mapsUrl).toString();
    s.extraCaFile = settings.value(QStringLiteral("Rede/CertificadosExtras"), s.extraCaFile).toString();
    s.connectTimeoutSeconds = settings.value(QStringLiteral("Rede/TempoConexao"), s.connectTimeoutSeconds).toInt();
    s.timeoutSeconds = settings.value(QStringLiteral("Rede/TempoLimite"), s.timeoutSeconds).toInt();
    return s;
}

const NetworkSettings &networkSettings()
{
    return current();
}

void setNetworkSettings(const NetworkSettings &settings)
{
    current() = settings;
}

} // namespace velto
