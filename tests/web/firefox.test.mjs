// The four pages in headless Firefox (Debian's firefox-esr over WebDriver BiDi): the tests every
// browser runs (page_tests.mjs).
// Run: node --test tests/web/firefox.test.mjs (after the browser build: bash scripts/web.sh --build-only).
import { pageTests } from './page_tests.mjs';

pageTests('firefox');
