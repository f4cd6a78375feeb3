// Tests of the suite's exception classes.
#include "datalayer/general/kv_exceptions.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Which handler of a try with EKvMissingData, EKvFatalErr, EKvNonFatalErr and EKvException
// clauses (in that order) takes the exception.
template <typename E> std::string Catcher(const E& e) {
    try {
        // The throw copies e as its static type E, so the handlers see the class the test named.
        // The EKvMissingData clause has to stand before the EKvFatalErr one, since handlers are
        // tried in order and the base clause would otherwise take both.
        throw e;
    } catch (const EKvMissingData&) {
        return "EKvMissingData";
    } catch (const EKvFatalErr&) {
        return "EKvFatalErr";
    } catch (const EKvNonFatalErr&) {
        return "EKvNonFatalErr";
    } catch (const EKvException&) {
        return "EKvException";
    } catch (...) {
        return "other";
    }
}

// One row per class: EKvIOErr and EKvKanIkkeKaldes have no clause of their own and end in the
// EKvFatalErr one, while ERangeError lies outside the tree and falls through to the last handler.
TEST(KvExceptions, ClassTree) {
    EXPECT_EQ(Catcher(EKvMissingData("m")), "EKvMissingData");
    EXPECT_EQ(Catcher(EKvFatalErr("f")), "EKvFatalErr");
    EXPECT_EQ(Catcher(EKvIOErr("io")), "EKvFatalErr");
    EXPECT_EQ(Catcher(EKvKanIkkeKaldes("F", "L")), "EKvFatalErr");
    EXPECT_EQ(Catcher(EKvNonFatalErr("n")), "EKvNonFatalErr");
    EXPECT_EQ(Catcher(EKvException("e")), "EKvException");
    EXPECT_EQ(Catcher(ERangeError("r")), "other");
}

TEST(KvExceptions, FatalHandlerCatchesMissingDataNotTheReverse) {
    EXPECT_NO_THROW({
        try {
            throw EKvMissingData("no record");
        } catch (const EKvFatalErr&) {
        }
    });
    // The inner handler names the derived class, so the base exception must pass it by; the flag
    // proves that the outer handler ran, which its text check alone could not.
    bool reachedOuter = false;
    try {
        try {
            throw EKvFatalErr("fatal");
        } catch (const EKvMissingData&) {
            ADD_FAILURE() << "EKvMissingData caught an EKvFatalErr";
        }
    } catch (const EKvFatalErr& e) {
        reachedOuter = true;
        EXPECT_STREQ(e.what(), "fatal");
    }
    EXPECT_TRUE(reachedOuter);
}

// An exception built from text alone carries code 0 and help context 0.
TEST(KvExceptions, CodeAndText) {
    EXPECT_EQ(EKvFatalErr("x").Code(), 0);
    EXPECT_EQ(EKvFatalErr("x").HelpContext(), 0);
    const EKvNonFatalErr versionError("Forkert strukturversion", 900003);
    EXPECT_EQ(versionError.Code(), 900003);
    EXPECT_EQ(versionError.Message(), "Forkert strukturversion");
    EXPECT_EQ(EKvKanIkkeKaldes("HentProdgren", "ZUVUROZA.DLL").Message(),
              "Kan ikke kalde funktion HentProdgren i link-library ZUVUROZA.DLL");
}

} // namespace
} // namespace kv
