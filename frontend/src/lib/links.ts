// Addresses the page shows or opens in the user's default browser.

/** A published collection of ready route-list (.bat) files. */
export const ROUTE_FILES_COLLECTION_URL = 'https://github.com/RockBlack-VPN/ip-address';

/** A public service that returns a site's address ranges as a route-list file. */
export const ROUTE_LIST_SERVICE_EXAMPLE_URL = 'https://iplist.opencck.org/?format=bat&data=cidr4&site=youtube.com';

/** The router's factory LAN address, the page's initial router address. */
export const DEFAULT_ROUTER_URL = 'http://192.168.1.1';

/** Example of a router reached from the Internet through its KeenDNS name. */
export const EXTERNAL_ROUTER_EXAMPLE_URL = 'https://myrouter.keenetic.link';
