#pragma once

#include <QString>
#include <QTest>

#include "support/thrown_message.h"

// The Qt Test form of EXPECT_THROW_MSG: `statement` throws `exception` with exactly
// `message` as its what().
#define QCOMPARE_THROW_MSG(statement, exception, message)                                        \
  QCOMPARE(QString::fromStdString(::mirtal::test::ThrownMessage<exception>([&] { statement; })), \
           QString(message))

// Poppler's tools (pdftotext, pdfinfo) are Linux programs, whose output a Windows test
// under Wine does not get back: there a written PDF is not read again.
#ifdef _WIN32
#define QSKIP_WITHOUT_POPPLER() QSKIP("the PDF is read back with poppler's tools")
#else
#define QSKIP_WITHOUT_POPPLER()
#endif
