#pragma once
// The main window with its hosted pages on temporary folders, the real system pages in their slots.
#include "designer/pages/system/ucfunkey.h"
#include "designer/pages/system/ucsecurity.h"
#include "designer/pages/tests/hosted_page_fixture.h"

namespace designer::systempage_tests {

namespace ft = forms::test;

class HostedSecurityPage : public pagetest::HostedPageFixture<ucSecurity, PageId::ucSecurity> {};
class HostedFunKeyPage : public pagetest::HostedPageFixture<ucFunKey, PageId::ucFunKey> {};

} // namespace designer::systempage_tests
