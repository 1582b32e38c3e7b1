#pragma once

#include <QString>
#include <QTest>

#include "support/thrown_message.h"

// The Qt Test form of EXPECT_THROW_MSG: `statement` throws `exception` with exactly
// `message` as its what().
#define QCOMPARE_THROW_MSG(statement, exception, message)                                        \
  QCOMPARE(QString::fromStdString(::mirtal::test::ThrownMessage<exception>([&] { statement; })), \
           QString(message))
