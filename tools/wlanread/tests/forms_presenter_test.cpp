/*
 * Checks that messages posted to a queue become warning boxes after the post has returned, and
 * only when the settings show messages. Each pass installs its own recorder in place of the forms
 * services, posts the same three messages and then waits for boxes to be recorded. The pass with
 * messages off needs a second queue to prove that nothing came.
 */
#include "tools/wlanread/forms_presenter.h"

#include <gtest/gtest.h>

#include "platform/forms/services.h"
#include "tests/support/WaitUntil.h"

namespace {

// Message boxes only; every box is answered by its default button.
struct BoxOnly : forms::Services {
    std::vector<forms::MessageBoxRequest> boxes;
    // Installed while the object is being built, after boxes exists to record into; the destructor
    // puts the earlier services back.
    forms::Services* previous = forms::installServices(this);
    ~BoxOnly() override { forms::installServices(previous); }
    int messageBox(const forms::MessageBoxRequest& r) override {
        boxes.push_back(r);
        return r.defaultAnswer();
    }
    std::optional<std::string> fileDialog(const forms::FileDialogRequest&) override { return std::nullopt; }
    void runModal(forms::Form&) override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string) override {}
    void unhandledError(const std::string&) override {}
};

TEST(OstrelFormsMessages, WarningBoxWithTheCaptionOnlyWhenMessagesAreOn) {
    for (bool on : {true, false}) {
        // Declared first, so it outlives the presenter and the queues, and each pass starts with
        // no boxes.
        BoxOnly services;
        ostrel::Settings s = ostrel::defaults("");
        s.showMessages = on;
        ostrel::FormsMessagePresenter presenter;
        ostrel::MessageQueue queue(s, &presenter);
        queue.post(ostrel::Msg::NoMoreConnections);
        // The repeat must add no box: three posts give two, the second being the one for
        // WriteFile.
        queue.post(ostrel::Msg::NoMoreConnections);
        queue.post(ostrel::Msg::WriteFile);
        EXPECT_TRUE(services.boxes.empty());   // never inside the event that raised it
        if (!on) {
            // A queue with the messages on, posted to after, shows its box after any of the first.
            ostrel::Settings markerOn = ostrel::defaults("");
            markerOn.showMessages = true;
            ostrel::MessageQueue marker(markerOn, &presenter);
            marker.post(ostrel::Msg::NoData);
            ASSERT_TRUE(corvane::test::waitUntil("the marker box", [&] { return !services.boxes.empty(); }));
            // Exactly one box, the marker's, means the three earlier posts showed none.
            ASSERT_EQ(services.boxes.size(), 1u);
            EXPECT_EQ(services.boxes[0].prompt, ostrel::messageText(ostrel::Msg::NoData));
            continue;
        }
        ASSERT_TRUE(corvane::test::waitUntil("two boxes", [&] { return services.boxes.size() >= 2; }));
        ASSERT_EQ(services.boxes.size(), 2u);
        EXPECT_EQ(services.boxes[0].prompt, "No more server connection available !!");
        EXPECT_EQ(services.boxes[0].title, "WLAN Reading (V1.00)");
        EXPECT_EQ(services.boxes[0].icon, forms::mb::Exclamation);
        EXPECT_EQ(services.boxes[0].buttons, forms::mb::OKOnly);
        EXPECT_EQ(services.boxes[1].prompt, "Failed to write file !!");
    }
}

} // namespace
