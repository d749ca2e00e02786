/*
 * Prepares web requests with one shared timeout rule and runs a form POST as a routine. Setting a
 * request up can throw, so Get and Send both catch that, log it and report the absence of a
 * result, as a null pointer or an empty optional.
 */
#include "publisher/KivoWebPost.h"

#include <exception>

#include "framework/LMDebuger.h"

using FrameWork::LMDebuger;
using FrameWork::LoggeTag;

namespace {

std::shared_ptr<host::WebRequest> Prepared(std::shared_ptr<host::WebRequest> request) {
    if (KivoWebPost::RequestTimeoutSeconds > 0) request->SetTimeout(KivoWebPost::RequestTimeoutSeconds);
    return request;
}

}  // namespace

std::shared_ptr<host::WebRequest> KivoWebPost::Get(const std::string& url, const std::string& errorPrefix) {
    try {
        return Prepared(host::WebRequest::Get(url));
    } catch (const std::exception& e) {
        LMDebuger::LogError(errorPrefix + e.what(), LoggeTag::SDK);
        return nullptr;
    }
}

// The parameters are taken by value because the routine outlives the call that started it, and
// references could dangle across the co_await.
host::Routine KivoWebPost::Send(std::string url, host::WebForm form, std::string errorPrefix,
                                std::function<void(std::optional<std::string> body)> answer) {
    std::shared_ptr<host::WebRequest> request;
    try {
        request = Prepared(host::WebRequest::Post(url, std::move(form)));
    } catch (const std::exception& e) {
        LMDebuger::LogError(errorPrefix + e.what(), LoggeTag::SDK);
        answer(std::nullopt);
        co_return;
    }
    // Named, not built inside the co_await operand (a g++ 12 fault).
    auto sent = request->SendWebRequest();
    co_await sent;
    std::optional<std::string> body;
    if (request->GetResult() == host::WebRequest::Result::Success)
        body = request->TakeData();
    else
        LMDebuger::LogError(errorPrefix + request->Error(), LoggeTag::SDK);
    // The body or the error has been taken by now, and the request is released before the caller's
    // code runs.
    request->Dispose();
    answer(std::move(body));
}
