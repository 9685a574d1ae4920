import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { forgetSession } from '../lib/config-service';

// findBy/waitFor wait longer than the default second: lazy screens load slowly on a busy machine.
configure({ asyncUtilTimeout: 10000 });

afterEach(() => {
  cleanup();
  // The session token lives in the client module, as long as the page: each test starts a page.
  forgetSession();
});
