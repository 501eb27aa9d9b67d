/** The service's origin, fixed when the page is built. */
declare const __API_BASE_URL__: string;
