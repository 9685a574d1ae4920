import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// findBy/waitFor wait longer than the default second: lazy screens load slowly on a busy machine.
configure({ asyncUtilTimeout: 10000 });

afterEach(() => {
  cleanup();
});
