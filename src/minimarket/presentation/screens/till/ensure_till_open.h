#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class Screen;

// Before what needs the till open (a charge, giving back the cash of a cancelled sale): when it is closed,
// asks for the opening float in one dialog, whose accepting action reads acceptText, and opens it. True
// when the till is open afterwards; false when the person cancelled, the opening failed (a notice says
// why) or the screen went away meanwhile.
QCoro::Task<bool> ensureTillOpen(Screen* screen, QString acceptText);
