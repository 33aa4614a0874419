#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// What an ESC/POS reader written apart from Brenlo (npos, run by tests/support/escpos/decode.js under
// Node.js) makes of a job: its text read as code page 858, the code pages chosen, the cuts and the drawer
// kicks with their parameters, in order.
struct ReadJob {
    QString text;
    std::vector<int> codePages;
    int cuts = 0;
    std::vector<std::vector<int>> drawerKicks;
    QString error; // why the job could not be read; empty when it was
};

// Whether the reader is installed (scripts/install-deps puts it in place).
bool escPosReaderInstalled();
ReadJob readEscPos(const QByteArray& job);
