/// <reference types="vite/client" />

interface ImportMetaEnv {
  // Base address of the configuration service, fixed when the page is built.
  readonly VITE_CONFIG_SERVICE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
