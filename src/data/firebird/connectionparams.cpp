#include "data/firebird/connectionparams.h"

namespace velto::fb {

QString ConnectionParams::connectString() const
{
    return QStringLiteral("%1/%2:%3").arg(server).arg(port).arg(database);
}

QString ConnectionParams::serviceManagerString() const
{
    return QStringLiteral("%1/%2:service_mgr").arg(server).arg(port);
}

} // namespace velto::fb
