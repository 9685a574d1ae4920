import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// The screens behind the password come from their own files, loaded on first use: on a busy
// machine that takes longer than the default second.
configure({ asyncUtilTimeout: 15000 });

afterEach(() => {
  cleanup();
});
