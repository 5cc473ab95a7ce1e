#pragma once
// [CORVANE]: the ward's server and this station's place in it, as loaded or
// as the station saved them (the address it asked for, what registration gave).
#include <QString>

struct TCorvaneSettings {
    QString fIpAddress;  // IP: the broker's address, or a list of them
    QString fDepartment; // DEPARTMENT: the ward
    QString fPIN;        // PIN: the station's number at the server
    QString fGUID;       // GUID: the installation's identifier
};
