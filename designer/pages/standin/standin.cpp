/*
 * Builds placeholder pages that log the contract calls made on them and let a test raise the page
 * events by hand. One class template serves each slot, with the base class chosen by the id in
 * CreateStandinPage. The log is shared by all instances, so it shows the order of calls across
 * pages and keeps growing until someone clears it.
 */
#include "designer/pages/standin/standin.h"

#include <type_traits>

namespace designer {

std::vector<std::string>& StandinCalls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {

bool isItemPage(PageId id) {
    switch (id) {
    case PageId::ucMenu: case PageId::ucForm: case PageId::ucLookup:
    case PageId::ucWMenu: case PageId::ucWForm: case PageId::ucWLookup:
        return true;
    default:
        return false;
    }
}

// The four system pages end their BindValue by reporting "not used".
bool isSystemPage(PageId id) {
    return id == PageId::ucInitSettings || id == PageId::ucXInitSettings || id == PageId::ucSecurity ||
           id == PageId::ucFunKey;
}

template <class Base> class Standin final : public Base, public StandinControls {
public:
    // The frame and label already exist here, because their member initialisers run before the
    // constructor body.
    explicit Standin(PageId id) : id_(id) {
        this->setGeometry({0, 0, 8775, 6975});
        fra_.setCaption(PageName(id));
        note_.setCaption(std::string(PageName(id)) + " (stand-in)");
    }

    PageId id() const override { return id_; }
    void SimulateUsedChange(bool used) override { this->RaiseUsedChange(used); }
    void SimulateReset() override { this->RaiseReset(); }

    // Hands out the address of index_, so a number the window writes there is the one BindValue
    // logs: 2 gives "ucForm.BindValue[2]".
    std::int16_t* ItemIndex() override { return isItemPage(id_) ? &index_ : nullptr; }

    void BindValue() override {
        ++bindCount;
        std::string call = name() + ".BindValue";
        if (isItemPage(id_)) call += "[" + std::to_string(index_) + "]";
        log(call);
        // Raised after the call is logged, so that calls the handler makes back into a page follow
        // this one in the log.
        if (isSystemPage(id_)) this->RaiseUsedChange(false);
    }
    void BindLanguage() override { log(name() + ".BindLanguage"); }
    void LabelName(const std::string& nLabelName) override {
        log(name() + ".LabelName=" + nLabelName);
        label = nLabelName;
        fra_.setCaption(nLabelName);
    }
    void DropValue() override { log(name() + ".DropValue"); }
    bool BeforeWrite() override {
        log(name() + ".BeforeWrite");
        return beforeWriteResult;
    }
    bool CommitOpenEdit() override {
        log(name() + ".CommitOpenEdit");
        return commitResult;
    }

    // ucStartup (overrides there; plain members elsewhere)
    void Init_tvPrompt() { log(name() + ".Init_tvPrompt"); }
    void SetLookupPromt() { log(name() + ".SetLookupPromt"); }
    void SetTransPrompt() { log(name() + ".SetTransPrompt"); }
    // ucWStartup
    void RefreshtvPrompt() { log(name() + ".RefreshtvPrompt"); }
    void Bind_WStartup() { log(name() + ".Bind_WStartup"); }

private:
    std::string name() const { return PageName(id_); }
    static void log(std::string s) { StandinCalls().push_back(std::move(s)); }

    PageId id_;
    std::int16_t index_ = 0;
    // The base depends on a template parameter, hence "this->template". fra_ must stay declared
    // before note_, which takes it as its parent.
    forms::Frame& fra_ = this->template add<forms::Frame>("fra", {120, 60, 8535, 6855});
    forms::Label& note_ = this->template add<forms::Label>("lblStandin", {360, 480, 6000, 255}, fra_);
};

} // namespace

std::unique_ptr<Page> CreateStandinPage(PageId id) {
    switch (id) {
    case PageId::ucStartup: return std::make_unique<Standin<StartupPage>>(id);
    case PageId::ucWStartup: return std::make_unique<Standin<WStartupPage>>(id);
    default:
        // An enum can hold a value outside its names; without this check such an id would get a
        // page with an empty name.
        if (int(id) < 0 || int(id) >= kPageCount) return nullptr;
        return std::make_unique<Standin<Page>>(id);
    }
}

// A cast across to the second base, which works because Page is polymorphic; a page without
// StandinControls gives null.
StandinControls* AsStandin(Page& page) { return dynamic_cast<StandinControls*>(&page); }

} // namespace designer
