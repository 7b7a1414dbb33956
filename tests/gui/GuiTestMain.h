#pragma once

// All GUI test classes live in one program (zr_gui_tests). Every test file is compiled
// with this header included first: QTEST_MAIN(Class) at its end then registers the
// class here instead of defining a main of its own, so a test file looks exactly like a
// QtTest program of its own and runs as one (see GuiTestMain.cpp).

#include <QtTest/QtTest>

namespace zr::test {

struct GuiTestClass {
    const char* name;
    void (*initMain)();                 // the class's static initMain(), before the application
    int (*run)(int argc, char** argv);  // QTest::qExec on a new instance
};

bool registerGuiTest(const GuiTestClass& test);

}  // namespace zr::test

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject)                                                     \
    namespace {                                                                    \
    void zrInitGuiTest() {                                                         \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();         \
    }                                                                              \
    int zrRunGuiTest(int argc, char** argv) {                                      \
        TestObject tc;                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                 \
        return QTest::qExec(&tc, argc, argv);                                      \
    }                                                                              \
    const bool zrGuiTestRegistered =                                               \
        ::zr::test::registerGuiTest({#TestObject, &zrInitGuiTest, &zrRunGuiTest}); \
    }

// The other QtTest mains register the same way: every class runs with the application.
#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject) QTEST_MAIN(TestObject)
#undef QTEST_APPLESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject) QTEST_MAIN(TestObject)
