import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

// The screens behind the password come from their own files, whose first import in a test run is
// transformed on the spot: on a busy machine that outlasts the default waits.
configure({ asyncUtilTimeout: 15000 });
vi.setConfig({ testTimeout: 60000 });

afterEach(() => {
  cleanup();
});
