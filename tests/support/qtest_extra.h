#pragma once

#include <QString>
#include <QTest>

#include <string>

#include "support/thrown_message.h"

// The Qt Test form of EXPECT_THROW_MSG: `statement` throws `exception` with exactly
// `message` as its what().
#define QCOMPARE_THROW_MSG(statement, exception, message)                                        \
  QCOMPARE(QString::fromStdString(::mirtal::test::ThrownMessage<exception>([&] { statement; })), \
           QString(message))

namespace mirtal::test {

// UTF-8 text, such as a Russian literal or the calculation's std::string, as a QString.
inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace mirtal::test
