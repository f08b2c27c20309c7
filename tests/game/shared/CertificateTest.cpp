// The certificate-validation handler on real HTTPS requests to the in-process test server.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/net/HttpClient.h"
#include "game/shared/TessaryUtils.h"
#include "tests/fixtures/score-server/TestHttpServer.h"

using namespace eng;
using basekeep_test::ServerCert;
using basekeep_test::TestCertificates;
using basekeep_test::TestHttpServer;

namespace {

// Checks the handler first on hand-made CertificateCheck values, then through requests to a local
// server that shows a good, a wrong-host or a foreign-CA certificate. `finish` pumps the client
// until the request is done and gives up after 20 seconds, so a stuck request fails the test
// instead of hanging it.
bool finish(const HttpRequestPtr& r) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r->isDone()) {
        if (std::chrono::steady_clock::now() > end) return false;
        HttpClient::pump();
        HttpClient::wait(5);
    }
    return true;
}

TEST(CertificateHandler, AcceptsOnlyCertificatesTheStandardValidationAccepted) {
    TessaryUtils::CustomCertificateHandler handler;
    CertificateCheck check;
    // Acceptance takes both a non-empty leafDer and a passed standard check, so each is taken away
    // in turn.
    check.leafDer = {0x30, 0x82};
    check.standardCheckPassed = true;
    EXPECT_TRUE(handler.ValidateCertificate(check));
    check.standardCheckPassed = false;
    EXPECT_FALSE(handler.ValidateCertificate(check));
    check.standardCheckPassed = true;
    check.leafDer.clear();
    EXPECT_FALSE(handler.ValidateCertificate(check)) << "no certificate shown";

    // Lets the Good certificate pass the standard check. The setting belongs to the client as a
    // whole, so it is cleared at the end to keep it out of later tests.
    HttpClient::setExtraCaFile(TestCertificates::get().caCert);
    struct Case {
        const char* what;
        ServerCert cert;
        HttpResult result;
    } cases[] = {{"trusted, right host", ServerCert::Good, HttpResult::Success},
                 {"trusted CA, wrong host", ServerCert::WrongHost, HttpResult::ConnectionError},
                 {"unknown CA", ServerCert::OtherCa, HttpResult::ConnectionError}};
    for (const Case& c : cases) {
        TestHttpServer server(c.cert);
        HttpRequestPtr r = HttpRequest::get(server.url("/status/200"));
        TessaryUtils::CustomCertificateHandler::attachTo(*r);
        ASSERT_TRUE(r->send());
        ASSERT_TRUE(finish(r)) << c.what;
        EXPECT_EQ(r->result(), c.result) << c.what << ": " << r->error();
        if (c.result == HttpResult::Success) {
            // Without this count, a success could come from the standard check alone.
            EXPECT_EQ(r->certificateChecks(), 1) << "the handler was asked";
            EXPECT_EQ(r->responseCode(), 200);
        }
    }
    HttpClient::setExtraCaFile({});
}

}  // namespace
