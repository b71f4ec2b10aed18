/*
 * Runs real sends against servers on the loopback address, with certificates the openssl command
 * makes for each test. The TLS tests check which certificates a send accepts, what it reports on
 * refusal, and that reading a peer's certificate agrees with both. The worker tests follow a send
 * from `send_worker` to the posted outcome and the saved history entry. Servers listen on threads
 * of their own, so a test stops and joins them before the assertions that could leave it early:
 * destroying a joinable thread would end the process.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "http/loopback_server.hpp"
#include "http/transport.hpp"
#include "storage/history.hpp"
#include "support/temp_environment.hpp"
#include "ui/send_job.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; the spawned server inherits the environment
// through it.
extern char** environ;

using namespace larkspan;
using namespace larkspan::testing;
using larkspan::ui::PostOutcome;
using larkspan::ui::send_worker;

namespace {

using larkspan::test::TempFolder;

// libcurl takes proxies from these variables, and a proxy would get the requests meant for the
// loopback servers. It changes the whole process, so each caller runs it before starting threads
// of its own.
void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
}

TEST(Tls, SelfSignedPeerIsRefused) {
    clear_proxy_environment();
    TempFolder folder("larkspan-http");
    ASSERT_FALSE(folder.path().empty());
    const auto key = folder.path() / "key.pem";
    const auto cert = folder.path() / "cert.pem";
    // The address is in the certificate as an IP subject alternative name, so the name check has
    // nothing to object to and the missing trust is what refuses it. `-nodes` leaves the key
    // without a passphrase the server would have to ask for.
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    // The handler runs on a thread of the server, not on this one.
    std::mutex mutex;
    int served = 0;
    server.Get("/", [&](const httplib::Request&, httplib::Response& response) {
        std::lock_guard hold(mutex);
        ++served;
        response.set_content("secret", "text/plain");
    });
    // Bound before the listening thread starts, so the port is known when the address is built.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listener([&] { server.listen_after_bind(); });

    const auto outcome =
        send_request({"GET", "https://127.0.0.1:" + std::to_string(port) + "/", {}, {}, std::nullopt});
    // Stopping ends the listen loop; without it the join would wait forever.
    server.stop();
    listener.join();
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().starts_with("tls: ")) << outcome.error();
    EXPECT_NE(outcome.error().find("certificate"), std::string::npos) << outcome.error();
    // The refusal has to come before any request is sent. The count is read without the mutex
    // because the listener has been joined.
    EXPECT_EQ(served, 0);
}

// A certificate for 127.0.0.1 and its key, made by the openssl command.
bool make_certificate(const std::filesystem::path& cert, const std::filesystem::path& key, const char* cn) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=" +
        std::string(cn) + " -addext subjectAltName=IP:127.0.0.1 -keyout '" + key.string() + "' -out '" +
        cert.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The public key pin of a certificate, as libcurl and browsers write it.
std::string public_key_pin(const std::filesystem::path& cert) {
    // Takes the public key out of the certificate, hashes its DER form with SHA-256 and writes the
    // digest in base64. It is worked out without the code under test, so it can serve as the
    // expected value.
    const std::string command = "openssl x509 -in '" + cert.string() +
                                "' -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 "
                                "-binary | base64";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    // base64 ends its output with a line feed, which would make the pin unequal to one read from a
    // server.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return "sha256//" + out;
}

// An HTTPS server on 127.0.0.1 with a certificate no authority vouches for; optionally it asks
// for a client certificate signed by `client_ca`.
class TlsSettings : public ::testing::Test {
  protected:
    // Declared before the paths, whose initialisers call `folder.path()`, since members are
    // initialised in order of declaration. It is also destroyed after the server that was given
    // those files.
    TempFolder folder;
    std::filesystem::path cert = folder.path() / "cert.pem", key = folder.path() / "key.pem";
    std::filesystem::path client_cert = folder.path() / "client.pem",
                          client_key = folder.path() / "client-key.pem";
    std::unique_ptr<httplib::SSLServer> server;
    std::thread listener;
    // Set by `start`, or by a test that runs a server of another kind; `url` reads it at each
    // call.
    int port = 0;

    // A failed assertion here skips the test body, but `TearDown` still runs, which is why that
    // copes with no server and no thread.
    void SetUp() override {
        clear_proxy_environment();
        ASSERT_TRUE(make_certificate(cert, key, "127.0.0.1"));
        ASSERT_TRUE(make_certificate(client_cert, client_key, "larkspan-client"));
    }
    void start(bool ask_for_client_certificate) {
        // The client certificate is self-signed, so it can be named as the authority that client
        // certificates are checked against.
        server = ask_for_client_certificate
                     ? std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str(), client_cert.c_str())
                     : std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        ASSERT_TRUE(server->is_valid());
        server->set_keep_alive_timeout(1); // stopping waits for kept connections this long
        server->Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("secret", "text/plain");
        });
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { server->listen_after_bind(); });
    }
    // Can be called more than once: a joined thread is no longer joinable. A test that restarts
    // the server calls it first, because assigning to a thread that is still joinable would end
    // the process.
    void TearDown() override {
        if (server) server->stop();
        if (listener.joinable()) listener.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }
    SendOutcome send(const TransportOptions& options) {
        return send_request({"GET", url(), {}, {}, std::nullopt}, options);
    }
};

TEST_F(TlsSettings, AnExtraAuthorityIsTrustedBesidesTheSystemsAndGivesTheTlsDetails) {
    start(false);
    TransportOptions options;
    // A self-signed certificate is its own issuer, so naming it as an authority is enough to make
    // the chain complete.
    options.extra_ca_file = cert.string();
    const auto trusted = send(options);
    ASSERT_TRUE(trusted) << trusted.error();
    EXPECT_EQ(trusted->body, "secret");
    ASSERT_TRUE(trusted->timing);
    ASSERT_TRUE(trusted->timing->tls_details);
    const TlsDetails& tls = *trusted->timing->tls_details;
    EXPECT_TRUE(tls.version.starts_with("TLSv1.")) << tls.version;
    EXPECT_FALSE(tls.cipher.empty());
    EXPECT_EQ(tls.subject, "CN=127.0.0.1");
    // Equal to the subject, as the certificate is signed with its own key.
    EXPECT_EQ(tls.issuer, "CN=127.0.0.1");
    EXPECT_EQ(tls.expires.size(), 20u) << tls.expires; // 2026-12-23T04:00:00Z
    // A time above zero shows that this send made a handshake of its own and did not take over an
    // open connection.
    EXPECT_GT(trusted->timing->tls, std::chrono::microseconds(0));

    // The connection made under the extra authority is not lent to a send without it.
    const auto plain = send({});
    ASSERT_FALSE(plain);
    EXPECT_TRUE(plain.error().starts_with("tls: ")) << plain.error();
}

TEST_F(TlsSettings, ATrustedCertificateIsCheckedByItsPublicKeyForItsHostOnly) {
    start(false);
    const std::string pin = public_key_pin(cert);
    // A full pin has 8 characters of prefix and 44 of base64 for the 32 bytes; a pipeline that
    // printed nothing would leave only the 8.
    ASSERT_GT(pin.size(), 40u) << pin;
    // The order of the rows matters, as a row can meet the connection the one before it left open.
    // The last row gives a file path: libcurl's pin option also takes a file name, so anything but
    // a sha256// key has to be refused first.
    struct Case {
        std::vector<TrustedCertificate> trusted;
        std::string outcome; // "ok", or the start of the failure
    } cases[] = {
        {{}, "tls: "},
        {{{"127.0.0.1", pin}}, "ok"},
        {{}, "tls: "}, // not over the connection the trusted send left open
        {{{"127.0.0.2", pin}}, "tls: "},
        {{{"127.0.0.1", "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}}, "tls: "},
        {{{"127.0.0.1", "/etc/hostname"}}, "tls: the trusted certificate of 127.0.0.1 is not a sha256// key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trusted.empty() ? std::string("none")
                                       : c.trusted[0].host + " " + c.trusted[0].public_key);
        TransportOptions options;
        options.trusted_certificates = c.trusted;
        const auto outcome = send(options);
        if (c.outcome == "ok") {
            ASSERT_TRUE(outcome) << outcome.error();
            EXPECT_EQ(outcome->body, "secret");
            ASSERT_TRUE(outcome->timing && outcome->timing->tls_details);
            EXPECT_EQ(outcome->timing->tls_details->subject, "CN=127.0.0.1");
        } else {
            ASSERT_FALSE(outcome);
            // Only the start is compared: most rows give just the prefix of a TLS failure, the
            // last one the full message about the malformed pin.
            EXPECT_TRUE(outcome.error().starts_with(c.outcome)) << outcome.error();
        }
    }
}

TEST_F(TlsSettings, ARefusedCertificateCanBeReadToBeTrusted) {
    start(false);
    int served = 0;
    server->Get("/count", [&](const httplib::Request&, httplib::Response&) { ++served; });
    // Read with no added trust at all: the certificate is given although a send would refuse it.
    const auto peer = fetch_peer_certificate(url() + "count");
    ASSERT_TRUE(peer) << peer.error();
    // The pin covers the public key alone, while the fingerprint compared below is the digest of
    // the whole certificate.
    EXPECT_EQ(peer->public_key, public_key_pin(cert));
    EXPECT_EQ(peer->details.subject, "CN=127.0.0.1");
    // The fingerprint as the openssl command writes it: "sha256 Fingerprint=AB:..".
    std::string printed;
    if (FILE* pipe =
            ::popen(("openssl x509 -in '" + cert.string() + "' -noout -fingerprint -sha256").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            printed += buffer;
        ::pclose(pipe);
    }
    // The "=" ties the comparison to the start of the printed value, so a fingerprint that lacks
    // its first bytes does not pass.
    EXPECT_NE(printed.find("=" + peer->fingerprint), std::string::npos) << printed << peer->fingerprint;
    EXPECT_EQ(served, 0); // no request was sent

    TransportOptions options;
    // Closes the circle: the key just read, stored for this host, is enough to make the same
    // server acceptable.
    options.trusted_certificates = {{"127.0.0.1", peer->public_key}};
    const auto trusted = send(options);
    ASSERT_TRUE(trusted) << trusted.error();
    EXPECT_EQ(trusted->body, "secret");

    EXPECT_EQ(fetch_peer_certificate("http://127.0.0.1:1/").error(),
              "Only an https address has a certificate.");
}

// Certificates of each kind a send refuses, made by the openssl command in `folder`; each gives
// its certificate and key file.
struct Made {
    std::filesystem::path cert, key;
};
// The output of the command is dropped and only its exit status counts.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
// Keeps the shell from splitting a path at spaces. The path must hold no single quote of its own.
std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}
// An authority, and a certificate for 127.0.0.1 it issued (the server presents only that one).
bool make_issued(const std::filesystem::path& folder, Made& leaf) {
    // The request and the extension file are only steps on the way; the caller gets the paths of
    // the certificate and its key.
    const auto ca = folder / "ca.pem", ca_key = folder / "ca-key.pem", request = folder / "leaf.csr",
               extensions = folder / "leaf.ext";
    leaf = {folder / "leaf.pem", folder / "leaf-key.pem"};
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // openssl reads it. The name goes in here because signing a request does not carry over its
    // extensions by default.
    std::ofstream(extensions) << "subjectAltName=IP:127.0.0.1\n";
    // Makes the authority, then the request, then the signed certificate. Each command needs the
    // files of those before it, and the first failure ends the chain with false.
    return run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
               "-subj /CN=Larkspan-Test-Authority -keyout " +
               quoted(ca_key) + " -out " + quoted(ca)) &&
           run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 "
               "-keyout " +
               quoted(leaf.key) + " -out " + quoted(request)) &&
           run("openssl x509 -req -in " + quoted(request) + " -CA " + quoted(ca) + " -CAkey " +
               quoted(ca_key) + " -CAcreateserial -days 2 -extfile " + quoted(extensions) + " -out " +
               quoted(leaf.cert));
}
// A self-signed certificate for 127.0.0.1 that was valid for one day in 2020.
bool make_expired(const std::filesystem::path& folder, Made& made) {
    const auto config = folder / "ca.cnf", request = folder / "old.csr";
    made = {folder / "old.pem", folder / "old-key.pem"};
    // A small setup for `openssl ca`, which accepts a start and an end date, so the validity can
    // lie wholly in the past. `copy_extensions` takes the address over from the request; without
    // it the certificate would also fail on its name.
    std::ofstream(config)
        << "[ca]\ndefault_ca = d\n[d]\ndatabase = " << (folder / "index.txt").string()
        << "\nnew_certs_dir = " << folder.string() << "\nserial = " << (folder / "serial").string()
        << "\npolicy = p\ndefault_md = sha256\ncopy_extensions = copy\n[p]\ncommonName = supplied\n";
    // The command wants its database to exist, though it may be empty.
    std::ofstream(folder / "index.txt");
    // The serial number the next certificate gets, in hexadecimal.
    std::ofstream(folder / "serial") << "01\n";
    // `-selfsign` signs with the key that made the request, so the result is its own issuer and
    // can be named as an extra authority to leave the dates as its one fault.
    return run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 "
               "-addext subjectAltName=IP:127.0.0.1 -keyout " +
               quoted(made.key) + " -out " + quoted(request)) &&
           run("openssl ca -batch -notext -config " + quoted(config) + " -selfsign -keyfile " +
               quoted(made.key) + " -startdate 20200101000000Z -enddate 20200102000000Z -in " +
               quoted(request) + " -out " + quoted(made.cert));
}
// A self-signed certificate for other.test only.
bool make_other_name(const std::filesystem::path& folder, Made& made) {
    // Self-signed like the fixture's own, so once it is named as an authority only the name is
    // wrong.
    made = {folder / "other.pem", folder / "other-key.pem"};
    return run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
               "-subj /CN=other.test -addext subjectAltName=DNS:other.test -keyout " +
               quoted(made.key) + " -out " + quoted(made.cert));
}

// Each way a certificate is refused: the send fails at the certificate check and says which server,
// and reading the certificate names exactly that fault (with the same authorities as the send).
TEST_F(TlsSettings, EachRefusalIsReportedWithTheServerAndItsExactFaults) {
    Made issued, expired, other_name;
    ASSERT_TRUE(make_issued(folder.path(), issued));
    ASSERT_TRUE(make_expired(folder.path(), expired));
    ASSERT_TRUE(make_other_name(folder.path(), other_name));
    const std::string wrong_pin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    using F = CertificateFault;
    // One row is one server and one set of options. The expired certificate comes twice: with
    // itself as authority only the date is wrong, without it both faults are expected, in that
    // order, since the lists are compared as they stand. In the last row the send speaks only of
    // the key, while reading the certificate lists the missing trust as well.
    struct Case {
        const char* label;
        Made served;
        std::string extra_ca;
        std::vector<TrustedCertificate> trusted;
        bool key_mismatch;
        std::vector<F> faults;
        // Just the word "certificate" where two faults apply, so that row does not depend on which
        // of them the send names.
        const char* failure; // a part of the send's failure text
    } cases[] = {
        {"self-signed", {cert, key}, "", {}, false, {F::SelfSigned}, "self-signed certificate"},
        {"unknown issuer",
         issued,
         "",
         {},
         false,
         {F::UnknownIssuer},
         "unable to get local issuer certificate"},
        {"expired", expired, expired.cert.string(), {}, false, {F::Expired}, "certificate has expired"},
        {"expired and self-signed", expired, "", {}, false, {F::SelfSigned, F::Expired}, "certificate"},
        {"other name", other_name, other_name.cert.string(), {}, false, {F::WrongName}, "127.0.0.1"},
        {"another key than the trusted one",
         {cert, key},
         "",
         {{"127.0.0.1", wrong_pin}},
         true,
         {F::SelfSigned, F::NotThePinnedKey},
         "public key does not match pinned public key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A server for this row alone; the fixture's own is not started in this test.
        httplib::SSLServer server(c.served.cert.c_str(), c.served.key.c_str());
        ASSERT_TRUE(server.is_valid());
        server.set_keep_alive_timeout(1);
        int served = 0;
        server.Get("/", [&](const httplib::Request&, httplib::Response&) { ++served; });
        const int port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        std::thread listening([&] { server.listen_after_bind(); });
        const std::string address = "https://127.0.0.1:" + std::to_string(port) + "/";

        TransportOptions options;
        options.extra_ca_file = c.extra_ca;
        options.trusted_certificates = c.trusted;
        // New for each row, so nothing a former refusal wrote can pass for this one.
        options.refusal = std::make_shared<CertificateRefusal>();
        const auto outcome = send_request({"GET", address, {}, {}, std::nullopt}, options);
        // Asked with the same options and while the server still runs, so both calls judge the
        // same certificate by the same rules.
        const auto peer = fetch_peer_certificate(address, options);
        server.stop();
        listening.join();

        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.error().starts_with("tls: ")) << outcome.error();
        EXPECT_NE(outcome.error().find(c.failure), std::string::npos) << outcome.error();
        // Compares the full address, the host and whether the key was at fault; the last is true
        // only in the row with a pin.
        EXPECT_EQ(*options.refusal, (CertificateRefusal{address, "127.0.0.1", c.key_mismatch}));
        EXPECT_EQ(served, 0);
        ASSERT_TRUE(peer) << peer.error();
        std::vector<F> faults;
        // Collects the faults in the order they are reported and requires each to come with a
        // text.
        for (const auto& problem : peer->problems) {
            faults.push_back(problem.fault);
            EXPECT_FALSE(problem.detail.empty());
        }
        EXPECT_EQ(faults, c.faults);
        EXPECT_EQ(peer->host, "127.0.0.1");
        EXPECT_EQ(peer->port, port);
        EXPECT_EQ(peer->public_key, public_key_pin(c.served.cert));
    }
}

TEST_F(TlsSettings, ReadingACertificateGivesItsDatesAndNoFaultWhenTheSendWouldAcceptIt) {
    Made expired;
    ASSERT_TRUE(make_expired(folder.path(), expired));
    start(false);
    TransportOptions options;
    options.extra_ca_file = cert.string();
    options.refusal = std::make_shared<CertificateRefusal>();
    ASSERT_TRUE(send(options));
    EXPECT_EQ(*options.refusal, CertificateRefusal{}); // not refused: nothing said
    const auto accepted = fetch_peer_certificate(url(), options);
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->problems, std::vector<CertificateProblem>{});
    EXPECT_EQ(accepted->valid_from.size(), 20u) << accepted->valid_from;
    // Both are UTC times written in the same fixed-width form, so comparing them as text puts them
    // in order of time.
    EXPECT_LT(accepted->valid_from, accepted->details.expires);

    // A trusted pin that is this key is no fault either.
    options.extra_ca_file.clear();
    // With the extra authority gone, the send is accepted for its key alone.
    options.trusted_certificates = {{"127.0.0.1", public_key_pin(cert)}};
    ASSERT_TRUE(send(options));
    const auto pinned = fetch_peer_certificate(url(), options);
    ASSERT_TRUE(pinned);
    // Reading still says that nobody vouches for the certificate, but it adds no fault about the
    // key, as the pin matches.
    ASSERT_EQ(pinned->problems.size(), 1u);
    EXPECT_EQ(pinned->problems[0].fault, CertificateFault::SelfSigned);

    httplib::SSLServer old(expired.cert.c_str(), expired.key.c_str());
    const int port = old.bind_to_any_port("127.0.0.1");
    std::thread listening([&] { old.listen_after_bind(); });
    // No options are passed: an expired certificate that nothing vouches for can still be read for
    // its dates.
    const auto dated = fetch_peer_certificate("https://127.0.0.1:" + std::to_string(port) + "/");
    old.stop();
    listening.join();
    ASSERT_TRUE(dated) << dated.error();
    // The dates given to openssl in `make_expired`, 20200101000000Z and a day later, in the form
    // the details use.
    EXPECT_EQ(dated->valid_from, "2020-01-01T00:00:00Z");
    EXPECT_EQ(dated->details.expires, "2020-01-02T00:00:00Z");
}

// The refusal names the server that was refused: here a redirect's target, not the request's host.
TEST_F(TlsSettings, ARefusalAfterARedirectNamesItsTarget) {
    start(false);
    // Plain HTTP, so the first hop has no certificate and the refusal can come only from the
    // redirect's target.
    httplib::Server plain;
    plain.set_keep_alive_max_count(1); // stopping would wait for the kept connection
    plain.Get("/go",
              [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(url() + "there"); });
    const int plain_port = plain.bind_to_any_port("127.0.0.1");
    ASSERT_GT(plain_port, 0);
    std::thread listening([&] { plain.listen_after_bind(); });
    TransportOptions options;
    options.refusal = std::make_shared<CertificateRefusal>();
    const auto outcome = send_request(
        {"GET", "http://localhost:" + std::to_string(plain_port) + "/go", {}, {}, std::nullopt}, options);
    plain.stop();
    listening.join();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(*options.refusal, (CertificateRefusal{url() + "there", "127.0.0.1", false}));
}

// A server that takes the connection and never answers the handshake: the token stops the read
// as it stops a send.
TEST(PeerCertificate, CancelStopsAHandshakeThatNeverEnds) {
    clear_proxy_environment();
    // A bare socket and not an HTTPS server, because the handshake has to stay unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and the system picks a free one; `getsockname` below reads which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here the system completes connections by itself, so the client gets as far as its hello
    // without an `accept`.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    // Held both by this test and by the options, so setting it here reaches the call running on
    // the other thread.
    auto token = std::make_shared<CancelToken>();
    TransportOptions options;
    options.cancel = token;
    // Empty until the reader has finished; it is read only after the join.
    std::optional<std::expected<PeerCertificate, std::string>> peer;
    std::thread reader([&] { peer = fetch_peer_certificate(url, options); });
    // A connection waits in the backlog once the client has connected and sent its hello.
    pollfd waiting{listener, POLLIN, 0};
    // Not an ASSERT: leaving the test here would destroy the running thread and end the process.
    EXPECT_EQ(::poll(&waiting, 1, 5000), 1);
    const int accepted = ::accept(listener, nullptr, nullptr);
    // Taken just before the request to cancel, so the bound of two seconds measures the stop and
    // not the time to connect.
    const auto asked = std::chrono::steady_clock::now();
    token->requested = true;
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    if (accepted >= 0) ::close(accepted);
    ::close(listener);
    // First that the call returned at all, then that it ended as cancelled and not with a
    // connection error.
    ASSERT_TRUE(peer);
    EXPECT_EQ(*peer, std::unexpected(std::string("cancelled")));
}

// The server is started again with another key on the same port while a connection to the first
// one is kept: the send says the key does not match, not how the dead connection failed.
TEST_F(TlsSettings, AnotherKeyAfterAKeptConnectionDiedIsToldAsSuch) {
    start(false);
    TransportOptions options;
    options.trusted_certificates = {{"127.0.0.1", public_key_pin(cert)}};
    // Leaves a connection to the first server that the next send may try to use again.
    ASSERT_TRUE(send(options));
    Made other;
    ASSERT_TRUE(make_other_name(folder.path(), other)); // any other key
    // `TearDown` does not reset `port`, so `url` goes on naming this address and the second send
    // goes to the same host and port as the first.
    const int first_port = port;
    // Ends the first server and frees its port, which the second one must be able to bind.
    TearDown();
    server = std::make_unique<httplib::SSLServer>(other.cert.c_str(), other.key.c_str());
    ASSERT_TRUE(server->bind_to_port("127.0.0.1", first_port));
    listener = std::thread([this] { server->listen_after_bind(); });
    options.refusal = std::make_shared<CertificateRefusal>();
    const auto outcome = send(options);
    ASSERT_FALSE(outcome);
    // The whole text is compared, so neither an error from the old connection nor the new
    // certificate's other host name may take its place.
    EXPECT_EQ(outcome.error(), "tls: SSL: public key does not match pinned public key");
    EXPECT_TRUE(options.refusal->key_mismatch);
}

TEST_F(TlsSettings, AClientCertificateWhenTheServerAsksForOne) {
    start(true);
    TransportOptions options;
    // Set before both sends, so the server's certificate is accepted and the first failure is down
    // to the client certificate that is not sent.
    options.extra_ca_file = cert.string();
    EXPECT_FALSE(send(options));
    options.client_certificate = client_cert.string();
    options.client_key = client_key.string();
    const auto outcome = send(options);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->body, "secret");
}

// nghttpd offers h2 by ALPN; asked for HTTP/2, the client takes it.
TEST_F(TlsSettings, Http2IsNegotiatedOverTls) {
    // The page the server hands out from the folder given with `-d`; the temporary stream has
    // closed it by the end of the statement.
    std::ofstream(folder.path() / "index.html") << "h2 over tls";
    // nghttpd is given its port on the command line, so a free one is found first by letting a
    // server bind and then go.
    int free_port = 0;
    {
        LoopbackServer probe([](const ReceivedRequest&, LoopbackServer&) { return std::string(); });
        free_port = probe.port(); // free once the probe is gone
    }
    // Makes `url` point at the spawned process. `server` stays null, so `TearDown` has nothing to
    // stop.
    port = free_port;
    // Bounded: it stops by itself after 30 s if the test cannot stop it.
    std::vector<std::string> args = {"timeout",
                                     "30",
                                     "nghttpd",
                                     "-a",
                                     "127.0.0.1",
                                     "-d",
                                     folder.path().string(),
                                     std::to_string(port),
                                     key.string(),
                                     cert.string()};
    // Holds pointers into the strings of `args`, which must therefore stay unchanged until the
    // spawn. The list ends with a null pointer, as the call requires.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // Looks the program up in PATH and returns an error number, with 0 for success.
    ASSERT_EQ(posix_spawnp(&child, "timeout", nullptr, nullptr, argv.data(), environ), 0);
    TransportOptions options;
    options.extra_ca_file = cert.string();
    options.http_version = HttpVersion::Http2;
    // Replaced by each try, so after the loop it holds the last failure for the message below.
    SendOutcome outcome = std::unexpected(std::string("not tried"));
    // The spawned server needs a moment to listen, and until then sends fail. They are repeated
    // for up to ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        outcome = send_request({"GET", url() + "index.html", {}, {}, std::nullopt}, options);
        if (outcome) break;
        std::this_thread::yield();
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    // Checked only now that the child has been told to end and waited for, so a failure leaves no
    // process behind.
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->body, "h2 over tls");
    ASSERT_TRUE(outcome->timing);
    EXPECT_EQ(outcome->timing->protocol, "HTTP/2.0");
    ASSERT_TRUE(outcome->timing->tls_details);
    EXPECT_EQ(outcome->timing->tls_details->subject, "CN=127.0.0.1");
}

// Runs `send_worker` either on a detached thread or directly, takes its outcome through the
// callback and reads the history back to see what was saved.
class Worker : public larkspan::test::TempEnvironmentTest {
  protected:
    Worker() : TempEnvironmentTest("larkspan-http") {}
    void SetUp() override { clear_proxy_environment(); }

    // Carries one outcome from the worker's thread to the test. The mutex guards `value`, which is
    // empty until the callback fills it with the tab id and the outcome.
    struct Posted {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<std::pair<std::uint64_t, SendOutcome>> value;
    };

    // The worker shares the record, so a test that gives up waiting leaves it nothing dangling.
    static PostOutcome post_to(const std::shared_ptr<Posted>& posted) {
        return [posted](std::uint64_t tab_id, SendOutcome outcome) {
            std::lock_guard hold(posted->mutex);
            posted->value.emplace(tab_id, std::move(outcome));
            posted->arrived.notify_all();
        };
    }

    static bool wait(Posted& posted) {
        // The condition is tested before waiting and after each wake-up, so an outcome posted
        // before this call is not missed. After 20 seconds without one the result is false.
        std::unique_lock hold(posted.mutex);
        return posted.arrived.wait_for(hold, std::chrono::seconds(20),
                                       [&] { return posted.value.has_value(); });
    }
};

TEST_F(Worker, CompletesTheEntryLogsItAndPostsOnADetachedThread) {
    LoopbackServer server([](const ReceivedRequest&, LoopbackServer&) {
        return http_response(404, "Not Found", {{"Content-Type", "application/json"}}, "{}");
    });
    // Only what is known before the send is filled in; the worker adds the status and the time.
    HistoryEntry entry;
    entry.timestamp = 1'700'000'000;
    entry.method = "GET";
    entry.url = server.url("/missing");
    auto posted = std::make_shared<Posted>();
    // The thread gets copies of these arguments, so it does not depend on the locals of this test
    // once detached.
    std::thread(send_worker, OutgoingRequest{"GET", entry.url, {}, {}, std::nullopt}, entry, 7,
                post_to(posted), TransportOptions{})
        .detach();
    ASSERT_TRUE(wait(*posted));
    EXPECT_EQ(posted->value->first, 7u);
    // A 404 is still a response, so it arrives as a value and the history entry has a status and
    // no error.
    ASSERT_TRUE(posted->value->second);
    EXPECT_EQ(posted->value->second->status, 404);

    // Read as soon as the outcome has arrived, so the worker has to save the entry before it
    // posts.
    const auto history = load_history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].status, std::optional<std::uint16_t>(404));
    ASSERT_TRUE(history[0].elapsed_ms);
    // The elapsed time is counted in nanoseconds and cut down to whole milliseconds: 1,999,999
    // gives 1.
    EXPECT_EQ(*history[0].elapsed_ms,
              static_cast<std::uint64_t>(posted->value->second->elapsed.count() / 1'000'000));
    EXPECT_FALSE(history[0].error);
    EXPECT_EQ(history[0].url, entry.url);
}

TEST_F(Worker, SeveralWorkersAtOnce) {
    LoopbackServer server(
        [](const ReceivedRequest&, LoopbackServer&) { return http_response(200, "OK", {}, "x"); });
    constexpr int COUNT = 8;
    // Shared by the callbacks of all workers and by the test, so it lives as long as the last of
    // them.
    struct Arrivals {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<std::uint64_t> tabs;
    };
    auto arrivals = std::make_shared<Arrivals>();
    for (int i = 1; i <= COUNT; ++i) {
        HistoryEntry entry;
        entry.method = "GET";
        entry.url = server.url("/" + std::to_string(i));
        std::thread(send_worker, OutgoingRequest{"GET", entry.url, {}, {}, std::nullopt}, entry,
                    static_cast<std::uint64_t>(i),
                    PostOutcome([arrivals](std::uint64_t tab_id, SendOutcome outcome) {
                        std::lock_guard hold(arrivals->mutex);
                        // A failed send is left out, so the count then stays below eight and the
                        // wait runs into its limit.
                        if (outcome) arrivals->tabs.push_back(tab_id);
                        arrivals->arrived.notify_all();
                    }),
                    TransportOptions{})
            .detach();
    }
    std::vector<std::uint64_t> tabs;
    {
        // The lock is held only for the wait and the copy; the checks then work on `tabs` of their
        // own.
        std::unique_lock hold(arrivals->mutex);
        ASSERT_TRUE(arrivals->arrived.wait_for(hold, std::chrono::seconds(30),
                                               [&] { return arrivals->tabs.size() == COUNT; }));
        tabs = arrivals->tabs;
    }
    // The workers finish in no fixed order.
    std::ranges::sort(tabs);
    EXPECT_EQ(tabs, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto history = load_history();
    // Eight entries show that workers saving at the same time do not overwrite one another's.
    ASSERT_EQ(history.size(), static_cast<std::size_t>(COUNT));
    for (const auto& entry : history)
        EXPECT_EQ(entry.status, std::optional<std::uint16_t>(200));
}

TEST_F(Worker, FailureIsLoggedAsErrorAndAHistoryFaultGoesToStandardError) {
    HistoryEntry entry;
    entry.method = "GET";
    // A blank address fails without any server, which gives a failure text that is the same on
    // each run.
    entry.url = " ";
    auto posted = std::make_shared<Posted>();
    // Called on this thread, so the outcome has been posted when the call returns and no wait is
    // needed.
    send_worker({"GET", " ", {}, {}, std::nullopt}, entry, 3, post_to(posted));
    ASSERT_TRUE(posted->value);
    ASSERT_FALSE(posted->value->second);
    EXPECT_EQ(posted->value->second.error(), "Enter a request URL.");
    const auto history = load_history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].error, std::optional<std::string>("Enter a request URL."));
    // No response came, so the entry has neither a status nor a time.
    EXPECT_FALSE(history[0].status);
    EXPECT_FALSE(history[0].elapsed_ms);

    // A data folder that cannot be made: the send still posts its outcome.
    const auto blocker = environment().root() / "file";
    // A plain file at the place where the data folder's parent should be, so no folder can be made
    // below it.
    std::ofstream(blocker) << "x";
    ::setenv("LOCALAPPDATA", blocker.c_str(), 1);
    auto again = std::make_shared<Posted>();
    ::testing::internal::CaptureStderr();
    send_worker({"GET", " ", {}, {}, std::nullopt}, entry, 4, post_to(again));
    // Ends the capture before the checks, so their own messages reach the real standard error.
    const std::string stderr_text = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(again->value);
    EXPECT_EQ(again->value->first, 4u);
    EXPECT_TRUE(stderr_text.starts_with("failed to save history: ")) << stderr_text;
    EXPECT_TRUE(stderr_text.ends_with("\n"));
    // Together with the line feed at the end, this means the fault is told in exactly one line.
    EXPECT_EQ(std::count(stderr_text.begin(), stderr_text.end(), '\n'), 1);
}

} // namespace
