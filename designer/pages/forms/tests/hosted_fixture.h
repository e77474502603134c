#pragma once
// The main window with its hosted pages on temporary folders, the real form page in its slot.
#include <string>

#include "designer/pages/forms/ucform.h"
#include "designer/pages/tests/hosted_page_fixture.h"

namespace designer::formpage_tests {

namespace ft = forms::test;

class HostedFormPage : public pagetest::HostedPageFixture<ucForm, PageId::ucForm> {
protected:
    forms::Node& FormNode(int n) { return TreeNode("Form" + std::to_string(n)); }
    void ChooseForm(int n) { ChooseNode("Form" + std::to_string(n)); }
};

} // namespace designer::formpage_tests
